#include <gtest/gtest.h>
#include <orvane/launcher/JavaParameters.h>
#include <ostream>
#include <string>
#include <vector>

namespace orvane::launcher {
namespace {

struct ParametersCase {
    const char* name;
    JavaParameters::Input input;
    std::vector<std::string> arguments;
    std::string text;
};

void PrintTo(const ParametersCase& c, std::ostream* out) {
    *out << c.name;
}

class JavaParametersTest : public ::testing::TestWithParam<ParametersCase> {};

TEST_P(JavaParametersTest, BuildsArgumentsAndTheirText) {
    const auto parameters = JavaParameters::buildJavaParameters(GetParam().input);
    EXPECT_EQ(parameters.arguments(), GetParam().arguments);
    EXPECT_EQ(parameters.text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Fragments, JavaParametersTest,
    ::testing::Values(
        ParametersCase{"Start",
                       {.classPath = "/s/lib/a.jar:/s/lib/b.jar", .home = "/s", .lib = "/s/lib"},
                       {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
                        "-XX:+ExitOnOutOfMemoryError", "-cp", "/s/lib/a.jar:/s/lib/b.jar",
                        "-Dtomcat.home=/s", "-Daltlogging=1", "-Djava.library.path=/s/lib",
                        "org.apache.tomcat.startup.Tomcat"},
                       "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC "
                       "-XX:+ExitOnOutOfMemoryError -cp "
                       "\"/s/lib/a.jar:/s/lib/b.jar\" "
                       "-Dtomcat.home=\"/s\""
                       " -Daltlogging=1 -Djava.library.path=\"/s/lib\""
                       " org.apache.tomcat.startup.Tomcat"},
        ParametersCase{"Stop",
                       {.classPath = "/s/lib/a.jar", .home = "/s", .lib = "/s/lib", .stop = true},
                       {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
                        "-XX:+ExitOnOutOfMemoryError", "-cp", "/s/lib/a.jar", "-Dtomcat.home=/s",
                        "-Daltlogging=0", "-Djava.library.path=/s/lib",
                        "org.apache.tomcat.startup.Tomcat", "-stop"},
                       "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC "
                       "-XX:+ExitOnOutOfMemoryError -cp \"/s/lib/a.jar\" "
                       "-Dtomcat.home=\"/s\" -Daltlogging=0"
                       " -Djava.library.path=\"/s/lib\" org.apache.tomcat.startup.Tomcat -stop"},
        ParametersCase{
            "StartWithClassArchive",
            {.classPath = "/s/lib/a.jar",
             .home = "/s",
             .lib = "/s/lib",
             .classArchive = "/s/work/classes.jsa"},
            {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
             "-XX:+ExitOnOutOfMemoryError", "-XX:SharedArchiveFile=/s/work/classes.jsa",
             "-XX:+AutoCreateSharedArchive", "-Xlog:cds*=off", "-cp", "/s/lib/a.jar",
             "-Dtomcat.home=/s", "-Daltlogging=1", "-Djava.library.path=/s/lib",
             "org.apache.tomcat.startup.Tomcat"},
            "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC -XX:+ExitOnOutOfMemoryError"
            " -XX:SharedArchiveFile=\"/s/work/classes.jsa\" -XX:+AutoCreateSharedArchive"
            " -Xlog:cds*=off -cp \"/s/lib/a.jar\" -Dtomcat.home=\"/s\" -Daltlogging=1"
            " -Djava.library.path=\"/s/lib\" org.apache.tomcat.startup.Tomcat"},
        // A known runtime is told to wake its idle server rarely, with the
        // options its release knows; what is unknown is never given.
        ParametersCase{
            "StartOnRelease17",
            {.classPath = "/s/lib/a.jar", .home = "/s", .lib = "/s/lib", .runtimeRelease = 17},
            {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
             "-XX:+ExitOnOutOfMemoryError", "-XX:+UnlockDiagnosticVMOptions",
             "-XX:AsyncDeflationInterval=60000", "-XX:GuaranteedAsyncDeflationInterval=300000",
             "-cp", "/s/lib/a.jar", "-Dtomcat.home=/s", "-Daltlogging=1",
             "-Djava.library.path=/s/lib", "org.apache.tomcat.startup.Tomcat"},
            "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC -XX:+ExitOnOutOfMemoryError"
            " -XX:+UnlockDiagnosticVMOptions -XX:AsyncDeflationInterval=60000"
            " -XX:GuaranteedAsyncDeflationInterval=300000"
            " -cp \"/s/lib/a.jar\" -Dtomcat.home=\"/s\" -Daltlogging=1"
            " -Djava.library.path=\"/s/lib\" org.apache.tomcat.startup.Tomcat"},
        ParametersCase{
            "StartOnRelease25WithClassArchive",
            {.classPath = "/s/lib/a.jar",
             .home = "/s",
             .lib = "/s/lib",
             .classArchive = "/s/work/classes.jsa",
             .runtimeRelease = 25},
            {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
             "-XX:+ExitOnOutOfMemoryError", "-XX:SharedArchiveFile=/s/work/classes.jsa",
             "-XX:+AutoCreateSharedArchive", "-Xlog:cds*=off", "-XX:+UnlockDiagnosticVMOptions",
             "-XX:AsyncDeflationInterval=60000", "-XX:GuaranteedAsyncDeflationInterval=300000",
             "-XX:ServiceThreadCleanupInterval=60000", "-cp", "/s/lib/a.jar", "-Dtomcat.home=/s",
             "-Daltlogging=1", "-Djava.library.path=/s/lib", "org.apache.tomcat.startup.Tomcat"},
            "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC -XX:+ExitOnOutOfMemoryError"
            " -XX:SharedArchiveFile=\"/s/work/classes.jsa\" -XX:+AutoCreateSharedArchive"
            " -Xlog:cds*=off -XX:+UnlockDiagnosticVMOptions -XX:AsyncDeflationInterval=60000"
            " -XX:GuaranteedAsyncDeflationInterval=300000"
            " -XX:ServiceThreadCleanupInterval=60000"
            " -cp \"/s/lib/a.jar\" -Dtomcat.home=\"/s\" -Daltlogging=1"
            " -Djava.library.path=\"/s/lib\" org.apache.tomcat.startup.Tomcat"},
        // The stop's runtime loads other classes; it must not rewrite the
        // server's archive, and it ends at once.
        ParametersCase{"StopLeavesTheArchiveAlone",
                       {.classPath = "/s/lib/a.jar",
                        .home = "/s",
                        .lib = "/s/lib",
                        .classArchive = "/s/work/classes.jsa",
                        .stop = true,
                        .runtimeRelease = 25},
                       {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
                        "-XX:+ExitOnOutOfMemoryError", "-cp", "/s/lib/a.jar", "-Dtomcat.home=/s",
                        "-Daltlogging=0", "-Djava.library.path=/s/lib",
                        "org.apache.tomcat.startup.Tomcat", "-stop"},
                       "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC "
                       "-XX:+ExitOnOutOfMemoryError -cp \"/s/lib/a.jar\" "
                       "-Dtomcat.home=\"/s\" -Daltlogging=0"
                       " -Djava.library.path=\"/s/lib\" org.apache.tomcat.startup.Tomcat -stop"},
        ParametersCase{"NoJarsNoClassPath",
                       {.classPath = "", .home = "/s", .lib = "/s/lib"},
                       {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
                        "-XX:+ExitOnOutOfMemoryError", "-Dtomcat.home=/s", "-Daltlogging=1",
                        "-Djava.library.path=/s/lib", "org.apache.tomcat.startup.Tomcat"},
                       "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC "
                       "-XX:+ExitOnOutOfMemoryError -Dtomcat.home=\"/s\" "
                       "-Daltlogging=1"
                       " -Djava.library.path=\"/s/lib\" org.apache.tomcat.startup.Tomcat"},
        ParametersCase{"NothingKnown",
                       {},
                       {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
                        "-XX:+ExitOnOutOfMemoryError", "-Daltlogging=1",
                        "org.apache.tomcat.startup.Tomcat"},
                       "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC "
                       "-XX:+ExitOnOutOfMemoryError -Daltlogging=1 "
                       "org.apache.tomcat.startup.Tomcat"},
        // A name that looks like an option stays inside its own argument.
        ParametersCase{"NamesStayWhole",
                       {.classPath = "/a b/lib/x.jar\" -Xdebug", .home = "/a b", .lib = "/a b/lib"},
                       {"-Xmx64m", "-Xms8m", "-XX:-ShrinkHeapInSteps", "-XX:+UseSerialGC",
                        "-XX:+ExitOnOutOfMemoryError", "-cp", "/a b/lib/x.jar\" -Xdebug",
                        "-Dtomcat.home=/a b", "-Daltlogging=1", "-Djava.library.path=/a b/lib",
                        "org.apache.tomcat.startup.Tomcat"},
                       "-Xmx64m -Xms8m -XX:-ShrinkHeapInSteps -XX:+UseSerialGC "
                       "-XX:+ExitOnOutOfMemoryError -cp \"/a b/lib/x.jar\" -Xdebug\" "
                       "-Dtomcat.home=\"/a b\""
                       " -Daltlogging=1 -Djava.library.path=\"/a b/lib\""
                       " org.apache.tomcat.startup.Tomcat"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JavaParameters, ALongClassPathIsKeptWhole) {
    std::string classPath;
    for (int i = 0; i < 200; ++i) {
        classPath += (i == 0 ? "" : ":") + std::string("/srv/server/lib/library-") +
                     std::to_string(i) + ".jar";
    }
    ASSERT_GT(classPath.size(), 4096u);
    const auto parameters = JavaParameters::buildJavaParameters(
        {.classPath = classPath, .home = "/srv/server", .lib = "/srv/server/lib"});
    EXPECT_EQ(parameters.arguments().at(6), classPath);
    EXPECT_NE(parameters.text().find(" -cp \"" + classPath + "\" -Dtomcat.home="),
              std::string::npos);
}

} // namespace
} // namespace orvane::launcher

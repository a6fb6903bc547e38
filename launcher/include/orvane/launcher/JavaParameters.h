#pragma once

#include <string>
#include <vector>

namespace orvane::launcher {

// The container's main class, which both starts and stops the server.
inline constexpr const char* containerMainClass = "org.apache.tomcat.startup.Tomcat";

// What the Java runtime is given. The runtime gets the arguments as separate
// elements of its argument vector, so no jar or folder name can add options
// of its own; the launch log shows the same arguments as one text with the
// class path and folders in double quotes.
class JavaParameters {
public:
    struct Input {
        std::string classPath; // no -cp when empty
        std::string home;      // no tomcat.home when empty
        std::string lib;       // no java.library.path when empty
        // The class-data archive the runtime keeps up to date by itself;
        // none when empty, and never for a stop, whose runtime loads other
        // classes than the server's.
        std::string classArchive = {};
        bool stop = false;
        // The runtime's feature release (17, 25, ...); 0 when unknown, and
        // then no option that only some releases know is given.
        int runtimeRelease = 0;
    };

    static JavaParameters buildJavaParameters(const Input& input);

    const std::vector<std::string>& arguments() const { return arguments_; }
    const std::string& text() const { return text_; }

private:
    void add(std::vector<std::string> arguments, const std::string& text);

    std::vector<std::string> arguments_;
    std::string text_;
};

} // namespace orvane::launcher

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvane::launcher {

// The servlet container's folders, found from where startup itself lies: it
// sits in the container's "bin" folder, so the container's home is one level
// up and its jars and native libraries are in home + "/lib".
struct ServerLayout {
    std::string home;
    std::string lib;

    // programFolder is the folder of startup's own file; home is that cut
    // before its last "/" (a text without one leaves an empty home).
    static ServerLayout getServerHome(std::string_view programFolder);

    // The lib folder as the class path and the library path name it. Java
    // splits both at ":", so a home whose path holds one is named relative
    // to the home, which is the Java runtime's working folder.
    std::string libForPathLists() const;
};

// The text before the last "/" (empty when there is none).
std::string cutBeforeLastComponent(std::string_view path);

// Names of the jar files in lib (regular files whose name ends in ".jar" in
// any case of letters), in the order the file system lists them. A missing or
// unreadable folder gives none. Names holding the class-path separator are
// left out, because they cannot be written into a class path.
std::vector<std::string> listJarFiles(const std::string& lib);

// lib + "/" + name for each jar, joined by ":" with nothing after the last.
std::string buildClassPath(const std::string& lib, const std::vector<std::string>& jarNames);

} // namespace orvane::launcher

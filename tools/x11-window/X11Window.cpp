// x11_window: an X client that does what a desktop test tells it on its
// standard input, one command a line, and answers each with one line once
// the X server has it (so a test waits on that line, never on time):
//
//   window NAME CLASS TITLE   maps a top-level window with its WM_CLASS,
//                             _NET_WM_PID and title; answers its id
//   nopid NAME CLASS TITLE    the same without _NET_WM_PID
//   claim NAME CLASS PID TITLE the same with _NET_WM_PID set to PID, a
//                             process the client is not
//   dialog NAME OWNER TITLE   a dialog transient for the window OWNER
//   title NAME TITLE          retitles (_NET_WM_NAME, UTF-8)
//   rawtitle NAME HEX         WM_NAME as these bytes, typed STRING; no _NET_WM_NAME
//   fullscreen NAME           asks the window manager for full-screen
//   destroy NAME              destroys the window
//   focus NAME                gives the keyboard to the window itself, as a
//                             program may without the window manager
//   clientlist NAME...        lists these windows as the root's client list,
//                             as a window manager does (for a display without one)
//   open PATH                 opens the file and keeps it open (PATH: the rest of the line)
//   create PATH               writes a new file and closes it
//   hold PATH                 writes a new file and keeps it open, as a program
//                             keeps the document it has just saved
//   accessible SHAPE ROLE TITLE describes a window titled TITLE, of the role
//                             "frame" or "dialog", on the accessibility bus
//                             with a tree of that shape (AccessibleTree.h)
//   calls                     answers "ok N": the calls the bus made of it
//
// Answers: "ok ID" (decimal window id) or "ok", or "error TEXT".

#include "AccessibleTree.h"

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace {

struct Client {
    xcb_connection_t* c = nullptr;
    xcb_ewmh_connection_t ewmh{};
    xcb_screen_t* screen = nullptr;
    std::map<std::string, xcb_window_t> windows;
    std::vector<int> openFiles;
    std::unique_ptr<AccessibleTree> tree;

    // A round trip: everything sent before is then known to the server.
    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }

    void setTitle(xcb_window_t window, const std::string& title) {
        xcb_ewmh_set_wm_name(&ewmh, window, title.size(), title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            title.size(), title.data());
    }

    // claimedPid 0: no _NET_WM_PID.
    xcb_window_t map(const std::string& className, const std::string& title,
                     std::uint32_t claimedPid, xcb_window_t owner) {
        const xcb_window_t window = xcb_generate_id(c);
        const std::uint32_t values[] = {screen->white_pixel};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 320, 200, 1,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          values);
        const std::string wmClass = className + '\0' + className + '\0';
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            wmClass.size(), wmClass.data());
        setTitle(window, title);
        if (claimedPid != 0) {
            xcb_ewmh_set_wm_pid(&ewmh, window, claimedPid);
        }
        if (owner != 0) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_TRANSIENT_FOR,
                                XCB_ATOM_WINDOW, 32, 1, &owner);
            xcb_atom_t type = ewmh._NET_WM_WINDOW_TYPE_DIALOG;
            xcb_ewmh_set_wm_window_type(&ewmh, window, 1, &type);
        }
        xcb_map_window(c, window);
        sync();
        return window;
    }

    std::string run(const std::string& line) {
        std::istringstream in(line);
        std::string command, name;
        in >> command >> name;
        std::string rest;
        std::getline(in >> std::ws, rest);
        const auto known = windows.find(name);
        if (command == "window" || command == "nopid" || command == "dialog" ||
            command == "claim") {
            std::istringstream words(rest);
            std::string second, title;
            words >> second;
            auto pid = static_cast<std::uint32_t>(::getpid());
            if (command == "claim") {
                words >> pid;
            } else if (command == "nopid") {
                pid = 0;
            }
            std::getline(words >> std::ws, title);
            xcb_window_t owner = 0;
            if (command == "dialog") {
                if (windows.count(second) == 0) {
                    return "error no window " + second;
                }
                owner = windows[second];
            }
            const auto window = map(command == "dialog" ? "Dialog" : second, title, pid, owner);
            windows[name] = window;
            return "ok " + std::to_string(window);
        }
        if (command == "accessible") {
            std::istringstream words(rest);
            std::string role, title;
            words >> role;
            std::getline(words >> std::ws, title);
            std::string error;
            tree = AccessibleTree::publish(name, role, title, error);
            return tree ? "ok" : "error " + error;
        }
        if (command == "calls") {
            return "ok " + std::to_string(tree ? tree->calls() : 0);
        }
        if (command == "clientlist") {
            std::vector<xcb_window_t> listed;
            std::istringstream names(line.substr(command.size()));
            for (std::string each; names >> each;) {
                if (windows.count(each) == 0) {
                    return "error no window " + each;
                }
                listed.push_back(windows[each]);
            }
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, ewmh._NET_CLIENT_LIST,
                                XCB_ATOM_WINDOW, 32, listed.size(), listed.data());
            sync();
            return "ok";
        }
        // A path is the whole rest of the line: file names hold spaces.
        const std::string path = rest.empty() ? name : name + " " + rest;
        if (command == "open") {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                return "error cannot open";
            }
            openFiles.push_back(fd);
            return "ok";
        }
        if (command == "create") {
            FILE* file = std::fopen(path.c_str(), "w");
            if (file == nullptr) {
                return "error cannot create";
            }
            std::fputs("saved\n", file);
            std::fclose(file);
            return "ok";
        }
        if (command == "hold") {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, "saved\n", 6) != 6) {
                return "error cannot create";
            }
            openFiles.push_back(fd);
            return "ok";
        }
        if (known == windows.end()) {
            return "error no window " + name;
        }
        const xcb_window_t window = known->second;
        if (command == "title") {
            setTitle(window, rest);
        } else if (command == "rawtitle") {
            std::string bytes;
            for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
                bytes.push_back(static_cast<char>(std::stoi(rest.substr(i, 2), nullptr, 16)));
            }
            xcb_delete_property(c, window, ewmh._NET_WM_NAME);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                                8, bytes.size(), bytes.data());
        } else if (command == "fullscreen") {
            xcb_ewmh_request_change_wm_state(&ewmh, 0, window, XCB_EWMH_WM_STATE_ADD,
                                             ewmh._NET_WM_STATE_FULLSCREEN, 0,
                                             XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        } else if (command == "focus") {
            xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        } else if (command == "destroy") {
            xcb_destroy_window(c, window);
            windows.erase(known);
        } else {
            return "error unknown command " + command;
        }
        sync();
        return "ok";
    }
};

} // namespace

int main() {
    Client client;
    int screenNumber = 0;
    client.c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(client.c) != 0) {
        std::cerr << "x11_window: no display\n";
        return 1;
    }
    if (xcb_ewmh_init_atoms_replies(&client.ewmh, xcb_ewmh_init_atoms(client.c, &client.ewmh),
                                    nullptr) == 0) {
        std::cerr << "x11_window: no atoms\n";
        return 1;
    }
    client.screen = client.ewmh.screens[screenNumber];
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << client.run(line) << std::endl;
    }
    xcb_ewmh_connection_wipe(&client.ewmh);
    xcb_disconnect(client.c);
    return 0;
}

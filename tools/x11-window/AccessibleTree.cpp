#include "AccessibleTree.h"

#include <atspi/atspi-constants.h>
#include <condition_variable>
#include <cstdlib>
#include <gio/gio.h>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kBase = "/org/a11y/atspi/accessible";
constexpr int kManyChildren = 2147483647;
constexpr int kStallingChildren = 4000;
// The answers a stalling program gives before it stops answering.
constexpr long kAnswersBeforeStall = 3;
constexpr gulong kSlowAnswerUs = 20000;

constexpr const char* kInterfaces = R"xml(<node>
  <interface name="org.a11y.atspi.Accessible">
    <method name="GetChildAtIndex"><arg direction="in" type="i"/><arg direction="out" type="(so)"/></method>
    <method name="GetChildren"><arg direction="out" type="a(so)"/></method>
    <method name="GetIndexInParent"><arg direction="out" type="i"/></method>
    <method name="GetRole"><arg direction="out" type="u"/></method>
    <method name="GetState"><arg direction="out" type="au"/></method>
    <method name="GetInterfaces"><arg direction="out" type="as"/></method>
    <property name="Name" type="s" access="read"/>
    <property name="ChildCount" type="i" access="read"/>
  </interface>
</node>)xml";

} // namespace

struct AccessibleTree::State {
    std::string shape;
    std::string role;
    std::string title;
    std::atomic<long>* calls = nullptr;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    GDBusNodeInfo* info = nullptr;
    // The calls a stalled program never answers.
    std::vector<GDBusMethodInvocation*> unanswered;
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    std::string error;

    // The node's name below kBase: "root" (the program), "w" (its window),
    // else "n<depth>_<index>".
    static int depthOf(const std::string& node) {
        if (node == "root") {
            return -1;
        }
        if (node == "w") {
            return 0;
        }
        return std::atoi(node.c_str() + 1);
    }
    int childCount(const std::string& node) const {
        if (node == "root") {
            return 1;
        }
        if (shape == "deep") {
            return 1;
        }
        if (shape == "cycle") {
            return 2;
        }
        return shape == "stalls" ? kStallingChildren : kManyChildren;
    }
    std::string childAt(const std::string& node, int index) const {
        if (node == "root") {
            return "w";
        }
        if (shape == "cycle") {
            // w's children: n1_0 and w; n1_0's: w and n1_0.
            return index == 0 ? (node == "w" ? "n1_0" : "w") : node;
        }
        return "n" + std::to_string(depthOf(node) + 1) + "_" + std::to_string(index);
    }
    std::uint32_t roleOf(const std::string& node) const {
        if (node == "root") {
            return ATSPI_ROLE_APPLICATION;
        }
        if (node == "w") {
            return role == "dialog" ? ATSPI_ROLE_DIALOG : ATSPI_ROLE_FRAME;
        }
        return ATSPI_ROLE_PANEL;
    }

    GVariant* answer(const std::string& node, const char* interface, const char* method,
                     GVariant* arguments) const {
        const std::string base = kBase;
        if (g_strcmp0(interface, "org.freedesktop.DBus.Properties") == 0) {
            const char* name = nullptr;
            g_variant_get_child(arguments, 1, "&s", &name);
            if (g_strcmp0(method, "Get") == 0 && g_strcmp0(name, "ChildCount") == 0) {
                return g_variant_new("(v)", g_variant_new_int32(childCount(node)));
            }
            if (g_strcmp0(method, "Get") == 0 && g_strcmp0(name, "Name") == 0) {
                return g_variant_new(
                    "(v)", g_variant_new_string(node == "w" ? title.c_str() : node.c_str()));
            }
            return nullptr;
        }
        if (g_strcmp0(method, "GetChildAtIndex") == 0) {
            std::int32_t index = 0;
            g_variant_get(arguments, "(i)", &index);
            const auto child = base + "/" + childAt(node, index);
            return g_variant_new("((so))", g_dbus_connection_get_unique_name(connection),
                                 child.c_str());
        }
        if (g_strcmp0(method, "GetRole") == 0) {
            return g_variant_new("(u)", roleOf(node));
        }
        if (g_strcmp0(method, "GetState") == 0) {
            const std::uint32_t words[] = {1U << ATSPI_STATE_SHOWING | 1U << ATSPI_STATE_VISIBLE,
                                           0};
            return g_variant_new("(@au)", g_variant_new_fixed_array(G_VARIANT_TYPE_UINT32, words, 2,
                                                                    sizeof(std::uint32_t)));
        }
        if (g_strcmp0(method, "GetInterfaces") == 0) {
            const char* names[] = {"org.a11y.atspi.Accessible", nullptr};
            return g_variant_new("(^as)", names);
        }
        if (g_strcmp0(method, "GetIndexInParent") == 0) {
            return g_variant_new("(i)", 0);
        }
        return nullptr;
    }

    void call(const std::string& node, const char* interface, const char* method,
              GVariant* arguments, GDBusMethodInvocation* invocation) {
        const long count = ++*calls;
        if (shape == "stalls" && count > kAnswersBeforeStall) {
            unanswered.push_back(invocation);
            return;
        }
        if (shape == "slow") {
            g_usleep(kSlowAnswerUs);
        }
        if (GVariant* reply = answer(node, interface, method, arguments)) {
            g_dbus_method_invocation_return_value(invocation, reply);
        } else {
            g_dbus_method_invocation_return_dbus_error(
                invocation, "org.freedesktop.DBus.Error.NotSupported", "not described");
        }
    }
};

namespace {

std::string busAddress() {
    if (const char* address = std::getenv("AT_SPI_BUS_ADDRESS"); address != nullptr) {
        return address;
    }
    GError* error = nullptr;
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (session == nullptr) {
        g_error_free(error);
        return {};
    }
    GVariant* reply = g_dbus_connection_call_sync(
        session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(session);
    if (reply == nullptr) {
        g_error_free(error);
        return {};
    }
    const char* address = nullptr;
    g_variant_get(reply, "(&s)", &address);
    std::string kept = address;
    g_variant_unref(reply);
    return kept;
}

void methodCall(GDBusConnection*, const char*, const char* path, const char* interface,
                const char* method, GVariant* arguments, GDBusMethodInvocation* invocation,
                gpointer data) {
    const std::string full = path;
    const std::size_t base = std::string(kBase).size() + 1;
    const std::string node = full.size() > base ? full.substr(base) : std::string();
    static_cast<AccessibleTree::State*>(data)->call(node, interface, method, arguments, invocation);
}

const GDBusInterfaceVTable kVTable = {methodCall, nullptr, nullptr, {}};

gchar** enumerate(GDBusConnection*, const char*, const char*, gpointer) {
    const char* nodes[] = {"root", "w", nullptr};
    return g_strdupv(const_cast<gchar**>(nodes));
}

GDBusInterfaceInfo** introspect(GDBusConnection*, const char*, const char*, const char*,
                                gpointer data) {
    auto* state = static_cast<AccessibleTree::State*>(data);
    auto** infos = g_new0(GDBusInterfaceInfo*, 2);
    infos[0] = g_dbus_interface_info_ref(state->info->interfaces[0]);
    return infos;
}

const GDBusInterfaceVTable* dispatch(GDBusConnection*, const char*, const char*, const char*,
                                     const char*, gpointer* userData, gpointer data) {
    *userData = data;
    return &kVTable;
}

const GDBusSubtreeVTable kSubtree = {enumerate, introspect, dispatch, {}};

// On the tree's own thread, whose context answers the calls.
void serve(AccessibleTree::State& state) {
    g_main_context_push_thread_default(state.context);
    const auto finish = [&](std::string error) {
        std::lock_guard lock(state.mutex);
        state.error = std::move(error);
        state.done = true;
        state.ready.notify_all();
    };
    const auto address = busAddress();
    GError* error = nullptr;
    state.connection =
        address.empty()
            ? nullptr
            : g_dbus_connection_new_for_address_sync(
                  address.c_str(),
                  static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                  nullptr, nullptr, &error);
    if (state.connection == nullptr) {
        if (error != nullptr) {
            g_error_free(error);
        }
        finish("no accessibility bus");
        g_main_context_pop_thread_default(state.context);
        return;
    }
    state.info = g_dbus_node_info_new_for_xml(kInterfaces, nullptr);
    g_dbus_connection_register_subtree(state.connection, kBase, &kSubtree,
                                       G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, &state,
                                       nullptr, nullptr);
    // The registry lists the program once it embeds its root.
    const std::string root = std::string(kBase) + "/root";
    GVariant* reply = g_dbus_connection_call_sync(
        state.connection, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root",
        "org.a11y.atspi.Socket", "Embed",
        g_variant_new("((so))", g_dbus_connection_get_unique_name(state.connection), root.c_str()),
        G_VARIANT_TYPE("((so))"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    if (reply == nullptr) {
        g_error_free(error);
        finish("the registry does not embed the program");
    } else {
        g_variant_unref(reply);
        finish("");
        g_main_loop_run(state.loop);
    }
    for (auto* invocation : state.unanswered) {
        g_object_unref(invocation);
    }
    g_dbus_connection_close_sync(state.connection, nullptr, nullptr);
    g_object_unref(state.connection);
    g_dbus_node_info_unref(state.info);
    g_main_context_pop_thread_default(state.context);
}

} // namespace

std::unique_ptr<AccessibleTree> AccessibleTree::publish(const std::string& shape,
                                                        const std::string& role,
                                                        const std::string& title,
                                                        std::string& error) {
    if (shape != "wide" && shape != "deep" && shape != "cycle" && shape != "stalls" &&
        shape != "slow") {
        error = "unknown shape " + shape;
        return nullptr;
    }
    std::unique_ptr<AccessibleTree> tree(new AccessibleTree);
    tree->state_ = std::make_unique<State>();
    State& state = *tree->state_;
    state.shape = shape;
    state.role = role;
    state.title = title;
    state.calls = &tree->calls_;
    state.context = g_main_context_new();
    state.loop = g_main_loop_new(state.context, FALSE);
    tree->thread_ = std::thread([&state] { serve(state); });
    std::unique_lock lock(state.mutex);
    state.ready.wait(lock, [&] { return state.done; });
    if (!state.error.empty()) {
        error = state.error;
        lock.unlock();
        return nullptr;
    }
    return tree;
}

AccessibleTree::~AccessibleTree() {
    if (thread_.joinable()) {
        // Queued on the tree's context: a quit before its loop runs is kept.
        g_main_context_invoke(
            state_->context,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            state_->loop);
        thread_.join();
    }
    g_main_loop_unref(state_->loop);
    g_main_context_unref(state_->context);
}

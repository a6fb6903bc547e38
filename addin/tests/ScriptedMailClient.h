#pragma once

// A mail client's object model that a test scripts: items with properties,
// windows with their current state, and the sinks the add-in bound, through
// which the test replays what a user does.

#include "orvane/addin/Application.h"
#include "orvane/addin/ApplicationEvents.h"
#include "orvane/addin/Attachment.h"
#include "orvane/addin/Explorer.h"
#include "orvane/addin/ExplorerEvents.h"
#include "orvane/addin/Inspector.h"
#include "orvane/addin/InspectorEvents.h"
#include "orvane/addin/Item.h"
#include "orvane/addin/ItemEvents.h"
#include "orvane/addin/ObjectModelError.h"
#include "orvane/addin/WindowList.h"

#include <map>
#include <set>

namespace orvane::addin::testing {

struct ScriptedItem final : Item {
    explicit ScriptedItem(std::int32_t cls, std::map<std::u16string, std::u16string> values = {})
        : itemClass_(cls), properties(std::move(values)) {}

    std::int32_t itemClass() override { return itemClass_; }
    std::u16string property(std::u16string_view name) override {
        if (failing.count(std::u16string(name)) != 0) {
            throw ObjectModelError("property failed");
        }
        const auto found = properties.find(std::u16string(name));
        return found == properties.end() ? std::u16string() : found->second;
    }
    void advise(ItemEvents* events) override { sink = events; }

    std::int32_t itemClass_;
    std::map<std::u16string, std::u16string> properties;
    std::set<std::u16string> failing;
    ItemEvents* sink = nullptr;
};

struct ScriptedAttachment final : Attachment {
    ScriptedAttachment(std::u16string file, std::u16string display)
        : file_(std::move(file)), display_(std::move(display)) {}
    std::u16string fileName() override { return file_; }
    std::u16string displayName() override { return display_; }
    std::u16string file_;
    std::u16string display_;
};

struct ScriptedExplorer final : Explorer {
    std::u16string currentView() override { return view; }
    std::optional<std::vector<ItemPtr>> selection() override { return selected; }
    void advise(ExplorerEvents* events) override { sink = events; }

    std::u16string view = u"Messages";
    std::optional<std::vector<ItemPtr>> selected = std::vector<ItemPtr>{};
    ExplorerEvents* sink = nullptr;
};

struct ScriptedInspector final : Inspector {
    ItemPtr currentItem() override { return item; }
    std::u16string caption() override {
        if (captionFails) {
            throw ObjectModelError("caption failed");
        }
        return captionText;
    }
    bool usesWordEditor() override { return word; }
    std::u16string wordDocumentName() override { return documentName; }
    void advise(InspectorEvents* events) override { sink = events; }

    ItemPtr item;
    std::u16string captionText = u"Untitled - Message (HTML)";
    bool captionFails = false;
    bool word = false;
    std::u16string documentName = u"Document1";
    InspectorEvents* sink = nullptr;
};

struct ScriptedApplication final : Application {
    std::u16string version() override { return versionText; }
    ExplorerPtr activeExplorer() override { return explorer; }
    void advise(ApplicationEvents* events) override { sink = events; }

    std::u16string versionText = u"11.0.8313";
    std::shared_ptr<ScriptedExplorer> explorer = std::make_shared<ScriptedExplorer>();
    ApplicationEvents* sink = nullptr;
};

struct ScriptedWindows final : WindowList {
    std::vector<TopLevelWindow> topLevelWindows(std::u16string_view className) override {
        return className == u"OpusApp" ? wordWindows : std::vector<TopLevelWindow>{};
    }
    std::vector<TopLevelWindow> wordWindows;
};

} // namespace orvane::addin::testing

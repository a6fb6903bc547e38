#pragma once

// Stand-ins for what the legend lists and panes meet around them: a
// fixed-pitch measurer, a counting icon source, a recording view, a frame
// with a scripted proxy, and nouns made in one line.

#include "orvane/app/IconSource.h"
#include "orvane/app/LegendFrame.h"
#include "orvane/app/ListPane.h"
#include "orvane/app/ListView.h"
#include "orvane/app/TextMeasurer.h"
#include "orvane/model/FileInstance.h"
#include "orvane/model/Group.h"
#include "orvane/model/Message.h"
#include "orvane/model/Person.h"
#include "orvane/model/Project.h"
#include "orvane/server/VovavAroziProxy.h"
#include "vestrel/BaseErrorReporter.h"
#include "vestrel/Ref.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orvane::app::testing {

// Every code unit is kCharWidth pixels wide; lines are kLineSpacing apart and
// wrap greedily at spaces, words longer than a line at any character.
class FixedPitchMeasurer : public TextMeasurer {
public:
    static constexpr int kCharWidth = 6;
    static constexpr int kLineSpacing = 14;

    int textWidth(std::u16string_view text) const override {
        return static_cast<int>(text.size()) * kCharWidth;
    }
    int lineSpacing() const override { return kLineSpacing; }
    std::vector<TextLine> wrapLines(std::u16string_view text, int width) const override;
};

class CountingIconSource : public IconSource {
public:
    void appendBuiltIn(BuiltInIcon icon) override { builtIns.push_back(icon); }
    bool appendFileTypeIcon(std::u16string_view extension) override {
        asked.emplace_back(extension);
        return answer;
    }
    void clear() override {
        builtIns.clear();
        asked.clear();
    }

    std::vector<BuiltInIcon> builtIns;
    std::vector<std::u16string> asked;
    bool answer = true;
};

class RecordingView : public ListView {
public:
    Rect clientRect() const override { return client; }
    void invalidate() override { ++invalidations; }
    void repaintNow() override { ++repaints; }
    void rowsAddedOutOfView() override { ++rangeUpdates; }
    std::optional<Point> pointer() const override { return pointerAt; }
    void showPreview(const std::u16string& text, const Rect& rect) override {
        previewText = text;
        previewRect = rect;
        previewShown = true;
    }
    void hidePreview() override { previewShown = false; }

    Rect client{0, 0, 400, 300};
    int invalidations = 0;
    int repaints = 0;
    int rangeUpdates = 0;
    std::optional<Point> pointerAt;
    bool previewShown = false;
    std::u16string previewText;
    Rect previewRect;
};

// A server that opens and fetches as scripted and counts the calls.
class ScriptedProxy : public VovavAroziProxy {
public:
    vestrel::BaseError* openNoun(BaseNoun* noun) override;
    vestrel::BaseError* getFullNoun(BaseNoun* noun, BaseNoun*& result) override;

    std::vector<std::u16string> opened;
    // Names whose open fails, with the id of the innermost error.
    std::vector<std::pair<std::u16string, std::u16string>> failingOpens;
    // Runs inside openNoun, while the noun is being opened.
    std::function<void()> duringOpen;
    int fullNounCalls = 0;
    std::u16string fullBody;
    bool failFetch = false;
    // Runs inside getFullNoun, while the fetch is under way.
    std::function<void()> duringFetch;
};

// A pane with fixed column edges and a scripted open.
class FakePane : public ListPane {
public:
    SortState sortState() const override { return sort; }
    int columnEdge(int n) const override {
        return edges[std::min<std::size_t>(static_cast<std::size_t>(n), edges.size() - 1)];
    }
    void noteContentWidths(const std::vector<unsigned>& widths) override {
        contentWidths.push_back(widths);
    }
    vestrel::BaseError* openSelectedNouns() override {
        ++opens;
        return openResult ? openResult() : nullptr;
    }

    SortState sort;
    std::vector<int> edges{24, 200, 300, 350, 400};
    std::vector<std::vector<unsigned>> contentWidths;
    int opens = 0;
    std::function<vestrel::BaseError*()> openResult;
};

class FakeFrame : public LegendFrame {
public:
    FakeFrame();
    ~FakeFrame() override;

    bool hasMainWindow() const override { return mainWindow; }
    VovavAroziProxy* proxy() override { return connected ? server : nullptr; }
    bool isBusy() const override { return false; }
    void setCurrentPane(LegendChildWndModel* pane) override { currentPane = pane; }
    const LegendData* firstData() const override { return &first; }
    const LegendData* moreData() const override { return &more; }
    LegendItemList takeReadyItems(int legend) override {
        return std::exchange(ready.lists[legend], {});
    }
    void setLegendProgress(int index, int percent) override {
        progress.push_back({index, percent});
    }
    void updateStatusText() override { ++statusUpdates; }
    void forwardHeaderChange(LegendChildWndModel* pane, const std::vector<int>& widths) override {
        forwarded.push_back({pane, widths});
    }
    void setTopMost(bool topMost) override { topMostCalls.push_back(topMost); }
    bool alwaysOnTop() const override { return onTop; }

    ScriptedProxy* server;
    bool connected = true;
    bool mainWindow = true;
    bool onTop = false;
    LegendChildWndModel* currentPane = nullptr;
    LegendData first;
    LegendData more;
    LegendItems ready;
    std::vector<std::pair<int, int>> progress;
    int statusUpdates = 0;
    std::vector<std::pair<LegendChildWndModel*, std::vector<int>>> forwarded;
    std::vector<bool> topMostCalls;
};

// Keeps what was reported, for as long as the test runs.
class CollectingReporter : public vestrel::BaseErrorReporter {
public:
    CollectingReporter() { vestrel::setErrorReporter(this); }
    ~CollectingReporter() override { vestrel::setErrorReporter(nullptr); }
    bool report(vestrel::BaseError* error) override;

    std::vector<vestrel::Ref<vestrel::BaseError>> errors;
};

// New nouns; the caller holds the one reference through the Ref.
vestrel::Ref<BaseNoun> makeFile(std::u16string_view name, std::int64_t size = -2,
                                vestrel::DateTime modified = {},
                                std::u16string_view relationship = u"");
vestrel::Ref<BaseNoun> makeMessage(std::u16string_view subject, std::u16string_view sender = u"",
                                   vestrel::DateTime date = {}, std::u16string_view digest = u"",
                                   std::int64_t size = 10);
vestrel::Ref<BaseNoun> makePerson(std::u16string_view name, std::u16string_view address = u"");

// Appends a counted copy of each noun to the list.
void fill(LegendNounList& list, const std::vector<vestrel::Ref<BaseNoun>>& nouns, float level);

} // namespace orvane::app::testing

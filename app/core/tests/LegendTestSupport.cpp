#include "LegendTestSupport.h"

#include "vestrel/LocalizedError.h"

namespace orvane::app::testing {

std::vector<TextLine> FixedPitchMeasurer::wrapLines(std::u16string_view text, int width) const {
    std::vector<TextLine> lines;
    const int perLine = std::max(1, width / kCharWidth);
    int start = 0;
    const int n = static_cast<int>(text.size());
    while (start < n) {
        int end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n') {
            ++end;
        }
        // One paragraph from start to end, wrapped greedily.
        int lineStart = start;
        while (end - lineStart > perLine) {
            int cut = lineStart + perLine;
            int space = cut;
            while (space > lineStart && text[space] != u' ') {
                --space;
            }
            if (space > lineStart) {
                lines.push_back({lineStart, space - lineStart});
                lineStart = space + 1;
            } else {
                lines.push_back({lineStart, perLine});
                lineStart = cut;
            }
        }
        lines.push_back({lineStart, end - lineStart});
        if (end < n && text[end] == u'\r' && end + 1 < n && text[end + 1] == u'\n') {
            ++end;
        }
        start = end + 1;
    }
    if (n > 0 && (text.back() == u'\n' || text.back() == u'\r')) {
        lines.push_back({n, 0});
    }
    return lines;
}

vestrel::BaseError* ScriptedProxy::openNoun(BaseNoun* noun) {
    opened.push_back(noun->getName());
    for (const auto& [name, id] : failingOpens) {
        if (name == noun->getName()) {
            auto* inner = new vestrel::LocalizedError(u"com.vestrel.test", id);
            auto* outer = new vestrel::LocalizedError(u"com.vestrel.orvane.vovavarozirpcproxy",
                                                      u"errOpenNoun");
            outer->setPreviousError(inner);
            return outer;
        }
    }
    return nullptr;
}

vestrel::BaseError* ScriptedProxy::getFullNoun(BaseNoun* noun, BaseNoun*& result) {
    ++fullNounCalls;
    if (duringFetch) {
        duringFetch();
    }
    if (failFetch) {
        return new vestrel::LocalizedError(u"com.vestrel.test", u"errGetFullNoun");
    }
    auto* full = new Message();
    full->setName(noun->getName());
    full->setBodyText(fullBody);
    full->autorelease();
    result = full;
    return nullptr;
}

FakeFrame::FakeFrame() : server(new ScriptedProxy()) {}

FakeFrame::~FakeFrame() {
    server->dropReference();
}

bool CollectingReporter::report(vestrel::BaseError* error) {
    errors.push_back(vestrel::Ref<vestrel::BaseError>::retain(error));
    return BaseErrorReporter::report(error);
}

vestrel::Ref<BaseNoun> makeFile(std::u16string_view name, std::int64_t size,
                                vestrel::DateTime modified, std::u16string_view relationship) {
    auto* file = new FileInstance();
    file->setName(name);
    if (size != -2) {
        file->setSize(size);
    }
    if (modified.month != 0) {
        file->setLastModified(modified);
    }
    if (!relationship.empty()) {
        file->setHowRelated(relationship);
    }
    return vestrel::Ref<BaseNoun>::adopt(file);
}

vestrel::Ref<BaseNoun> makeMessage(std::u16string_view subject, std::u16string_view sender,
                                   vestrel::DateTime date, std::u16string_view digest,
                                   std::int64_t size) {
    auto* message = new Message();
    message->setSubject(subject);
    message->setSender(sender);
    if (date.month != 0) {
        message->setDate(date);
    }
    message->setDigest(digest);
    message->setSize(size);
    return vestrel::Ref<BaseNoun>::adopt(message);
}

vestrel::Ref<BaseNoun> makePerson(std::u16string_view name, std::u16string_view address) {
    auto* person = new Person();
    person->setName(name);
    if (!address.empty()) {
        person->setEmailAddress(address);
    }
    return vestrel::Ref<BaseNoun>::adopt(person);
}

void fill(LegendNounList& list, const std::vector<vestrel::Ref<BaseNoun>>& nouns, float level) {
    for (const auto& noun : nouns) {
        noun->addReference();
        list.nouns().push_back(noun.get());
    }
    list.count = static_cast<std::int32_t>(nouns.size());
    list.level = level;
}

} // namespace orvane::app::testing

#include "LegendTestSupport.h"

#include "vestrel/LocalizedError.h"

namespace orvane::app::testing {

std::vector<TextLine> FixedPitchMeasurer::wrapLines(std::u16string_view text, int width) const {
    std::vector<TextLine> lines;
    const int perLine = std::max(1, width / kCharWidth);
    for (const TextLine& paragraph : splitParagraphs(text)) {
        int lineStart = paragraph.start;
        const int end = paragraph.start + paragraph.length;
        while (end - lineStart > perLine) {
            const int cut = lineStart + perLine;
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
    }
    return lines;
}

vestrel::BaseError* ScriptedProxy::openNoun(BaseNoun* noun) {
    opened.push_back(noun->getName());
    if (duringOpen) {
        duringOpen();
    }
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

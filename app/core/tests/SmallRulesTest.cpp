// The about texts, the link allow-list and the document manager.

#include "orvane/app/AboutText.h"
#include "orvane/app/DMUI_CDocManager.h"
#include "orvane/app/DocumentTemplate.h"
#include "orvane/app/LinkTarget.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace orvane::app {
namespace {

TEST(AboutTextTest, TextsAsTheProgramShowsThem) {
    const AboutText text = aboutText();
    EXPECT_EQ(text.product, u"Vestrel Orvane");
    EXPECT_EQ(text.title, u"About Vestrel Orvane");
    EXPECT_EQ(text.version, u"Version 1.01 Build 1035,  9/5/2002");
}

TEST(LinkTargetTest, OnlyWebAndMailTargetsOpen) {
    const std::pair<std::u16string, bool> cases[] = {
        {u"http://www.example.com/", true},
        {u"HTTPS://example.com", true},
        {u"mailto:support@example.com", true},
        {u"MailTo:someone@example.com", true},
        {u"file:///etc/passwd", false},
        {u"/usr/bin/xterm", false},
        {u"xterm", false},
        {u"javascript:alert(1)", false},
        {u"ftp://example.com", false},
        {u"http:", false},
        {u"http:example", false},
        {u"mailto:", false},
        {u"", false},
    };
    for (const auto& [target, allowed] : cases) {
        EXPECT_EQ(isAllowedLinkTarget(target), allowed)
            << std::string(target.begin(), target.end());
    }
}

struct FakeTemplate : DocumentTemplate {
    FakeTemplate(std::u16string ext, std::vector<std::string>& log)
        : ext_(std::move(ext)), log_(log) {}
    std::u16string extension() const override { return ext_; }
    bool newDocument() override {
        log_.push_back("new " + std::string(ext_.begin(), ext_.end()));
        return true;
    }
    bool openDocument(const std::u16string& path) override {
        log_.push_back("open " + std::string(path.begin(), path.end()));
        return true;
    }
    std::u16string ext_;
    std::vector<std::string>& log_;
};

TEST(DMUI_CDocManagerTest, OpeningRenewsBothDocumentsThenOpensByExtensionOrInTheFirst) {
    std::vector<std::string> log;
    std::vector<std::u16string> messages;
    DMUI_CDocManager manager([&](const std::u16string& m) { messages.push_back(m); });
    FakeTemplate project(u"ovn", log);
    FakeTemplate person(u"psn", log);
    manager.addTemplate(project);
    manager.addTemplate(person);

    EXPECT_TRUE(manager.openDocumentFile(u"/a/b.PSN"));
    EXPECT_EQ(log, (std::vector<std::string>{"new ovn", "new psn", "open /a/b.PSN"}));
    log.clear();
    EXPECT_TRUE(manager.openDocumentFile(u"/a/b.txt"));
    EXPECT_EQ(log, (std::vector<std::string>{"new ovn", "new psn", "open /a/b.txt"}))
        << "a foreign file goes to the first template";
    EXPECT_TRUE(messages.empty());
}

TEST(DMUI_CDocManagerTest, WithoutTemplatesNoEmptyDocumentCanBeMade) {
    std::vector<std::u16string> messages;
    DMUI_CDocManager manager([&](const std::u16string& m) { messages.push_back(m); });
    manager.onFileNew();
    EXPECT_FALSE(manager.openDocumentFile(u"/a/b.ovn"));
    EXPECT_EQ(messages, (std::vector<std::u16string>(2, u"Failed to create empty document.")));
}

} // namespace
} // namespace orvane::app

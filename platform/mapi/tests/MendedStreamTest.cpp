// The bytes the message parser is given: NULs in header blocks become
// blanks, header blocks are bounded, everything else stays as it is, whether
// the message is read from a file or from memory, in the parser's small
// reads or through a part's substream afterwards.

#include "MendedStream.h"

#include "HeaderScan.h"

#include <fcntl.h>
#include <fstream>
#include <gmime/gmime.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vestrel/testing/TempFolder.h>

namespace orvane::platform::mapi::testing {
namespace {

using maildir::mendedStream;

std::string readAll(GMimeStream* stream) {
    std::string out;
    char chunk[4096];
    for (ssize_t n; (n = g_mime_stream_read(stream, chunk, sizeof(chunk))) > 0;) {
        out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
}

// A body of size bytes with a NUL on every line.
std::string bodyWithNuls(std::size_t size) {
    std::string body;
    for (int i = 0; body.size() < size; ++i) {
        body += "data " + std::to_string(i) + '\0' + "\n";
    }
    return body;
}

TEST(MendedStreamTest, NulsInHeaderBlocksBecomeBlanksAndTheRestStaysAsItIs) {
    g_mime_init();
    const std::string nul(1, '\0');
    const std::string large = bodyWithNuls(200 * 1024);
    const std::string pad(70 * 1024, 'a');
    const std::string huge(1100 * 1024, 'a');
    constexpr std::size_t kField = maildir::HeaderScan::kMaxField;
    const std::string cutHuge(kField - 7, 'a'); // "X-Pad: " and the rest of the room
    struct Case {
        const char* name;
        std::string text;
        std::string mended;
    };
    const Case cases[] = {
        {"the message's own header, not its body",
         "Subject: Null" + nul + "byte\n\nx" + nul + "y\n",
         "Subject: Null byte\n\nx" + nul + "y\n"},
        {"a part's header and an attached message's, not the bodies or the epilogue",
         "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain; "
         "name=a" +
             nul + "b\n\nx" + nul + "\n--b\nContent-Type: message/rfc822\n\nSubject: c" + nul +
             "d\n\ne" + nul + "\n--b--\nf" + nul + "\n",
         "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain; "
         "name=a b\n\nx" +
             nul + "\n--b\nContent-Type: message/rfc822\n\nSubject: c d\n\ne" + nul + "\n--b--\nf" +
             nul + "\n"},
        {"a header block that runs on past the first piece read",
         "Subject: a" + nul + "b\nX-Pad: " + pad + "\n\nc" + nul,
         "Subject: a b\nX-Pad: " + pad + "\n\nc" + nul},
        {"a part's header after a large body",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\n" + large + "\n--b\nX: a" + nul +
             "b\n\n" + large + "\n--b--\n",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n\n" + large + "\n--b\nX: a b\n\n" +
             large + "\n--b--\n"},
        {"a header longer than one may be, on one line",
         "X-Pad: " + huge + "\nSubject: a" + nul + "b\n\n" + large,
         "X-Pad: " + cutHuge + "\nSubject: a b\n\n" + large},
    };
    vestrel::testing::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = temp.path() / "message";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (GMimeStream* stream : {mendedStream(c.text), mendedStream(fd)}) {
            EXPECT_TRUE(readAll(stream) == c.mended);
            EXPECT_TRUE(g_mime_stream_eos(stream));
            // A part's contents are read again later, through a substream.
            const gint64 half = static_cast<gint64>(c.mended.size() / 2);
            GMimeStream* part = g_mime_stream_substream(stream, half, half + 1000);
            EXPECT_TRUE(readAll(part) == c.mended.substr(c.mended.size() / 2, 1000));
            g_object_unref(part);
            g_object_unref(stream);
        }
    }
}

// What one header block gives the parser is bounded, in the message's own
// header and in a part's, whatever the header's shape; the bodies and the
// parts after it are given whole.
TEST(MendedStreamTest, HeaderBlocksAreBoundedAndWhatFollowsThemStaysWhole) {
    g_mime_init();
    constexpr std::size_t kField = maildir::HeaderScan::kMaxField;
    constexpr std::size_t kBlock = maildir::HeaderScan::kMaxBlock;
    std::string folded = "Subject: start";
    while (folded.size() < 8 * 1024 * 1024) {
        folded += "\n continued subject words";
    }
    std::string many;
    for (int i = 0; i < 200000; ++i) {
        many += "X-Header-" + std::to_string(i) + ": v\n";
    }
    std::string wide = "Subject: ";
    while (wide.size() < kField + 10) {
        wide += "\xC3\xA9"; // é, two bytes
    }
    const std::string body = "Body line.\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t headerAtMost; // of the first header block given
        const char* kept;         // a header of the block that is given whole
        const char* leftOut;      // one that is left out
    };
    const Case cases[] = {
        {"an 8 MiB folded subject", "From: a@example.org\n" + folded + "\nTo: b@example.org\n\n",
         kField + 200, "To: b@example.org\n", nullptr},
        {"200,000 headers", "From: a@example.org\n" + many + "Subject: late\n\n", kBlock,
         "X-Header-10: v\n", "Subject: late"},
        {"a subject of two-byte characters cut amid one", wide + "\nTo: b@example.org\n\n",
         kField + 200, "To: b@example.org\n", nullptr},
        {"a part's header",
         "Content-Type: multipart/mixed; boundary=b\n\n--b\n" + many + "\n" + body + "--b--\n",
         kBlock + 100, "X-Header-10: v\n", "X-Header-199999"},
    };
    vestrel::testing::TempFolder temp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = temp.path() / "message";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text << body;
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        for (GMimeStream* stream : {mendedStream(c.text + body), mendedStream(fd)}) {
            const std::string given = readAll(stream);
            g_object_unref(stream);
            EXPECT_TRUE(given.ends_with("\n\n" + body) || given.ends_with(body + "--b--\n" + body));
            EXPECT_LE(given.size(), std::min(c.text.size(), kBlock + 400) + 2 * body.size());
            const std::size_t headerEnd = given.find("\n\n");
            EXPECT_LE(headerEnd, c.headerAtMost);
            EXPECT_NE(given.find(c.kept), std::string::npos);
            if (c.leftOut != nullptr) {
                EXPECT_EQ(given.find(c.leftOut), std::string::npos);
            }
            // A cut leaves whole characters: the kept text is valid UTF-8.
            EXPECT_TRUE(g_utf8_validate(given.data(), static_cast<gssize>(given.size()), nullptr));
        }
    }
}

} // namespace
} // namespace orvane::platform::mapi::testing

#include "AnswerReader.h"

#include "orvane/model/PackedNoun.h"
#include "orvane/model/WireText.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>
#include <xmlrpc-c/base.h>

namespace orvane {
namespace {

constexpr int kMaxDepth = 1024;

std::string response(const std::string& value) {
    return "<?xml version=\"1.0\"?><methodResponse><params><param>" + value +
           "</param></params></methodResponse>";
}

std::string describe(xmlrpc_value* value);

std::string describeString(xmlrpc_env* env, xmlrpc_value* value) {
    std::size_t length = 0;
    const char* text = nullptr;
    xmlrpc_read_string_lp(env, value, &length, &text);
    std::string out = "'" + std::string(text, length) + "'";
    std::free(const_cast<char*>(text));
    return out;
}

std::string describeBase64(xmlrpc_env* env, xmlrpc_value* value) {
    std::size_t length = 0;
    const unsigned char* bytes = nullptr;
    xmlrpc_read_base64(env, value, &length, &bytes);
    std::string out = "base64:";
    for (std::size_t i = 0; i < length; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", bytes[i]);
        out += hex;
    }
    std::free(const_cast<unsigned char*>(bytes));
    return out;
}

std::string describeDateTime(xmlrpc_env* env, xmlrpc_value* value) {
    xmlrpc_datetime dt{};
    xmlrpc_read_datetime(env, value, &dt);
    char text[64];
    std::snprintf(text, sizeof text, "date:%04u-%02u-%02u %02u:%02u:%02u.%06u", dt.Y, dt.M, dt.D,
                  dt.h, dt.m, dt.s, dt.u);
    return text;
}

std::string describeStruct(xmlrpc_env* env, xmlrpc_value* value) {
    std::string out = "{";
    const int size = xmlrpc_struct_size(env, value);
    for (int i = 0; i < size; ++i) {
        xmlrpc_value* key = nullptr;
        xmlrpc_value* member = nullptr;
        xmlrpc_struct_read_member(env, value, static_cast<unsigned>(i), &key, &member);
        out += (i > 0 ? "," : "") + describe(key) + ":" + describe(member);
        xmlrpc_DECREF(key);
        xmlrpc_DECREF(member);
    }
    return out + "}";
}

std::string describeArray(xmlrpc_env* env, xmlrpc_value* value) {
    std::string out = "[";
    const int size = xmlrpc_array_size(env, value);
    for (int i = 0; i < size; ++i) {
        xmlrpc_value* item = nullptr;
        xmlrpc_array_read_item(env, value, static_cast<unsigned>(i), &item);
        out += (i > 0 ? "," : "") + describe(item);
        xmlrpc_DECREF(item);
    }
    return out + "]";
}

// A compact text of a value tree: its types and contents.
std::string describe(xmlrpc_value* value) {
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    std::string out;
    switch (xmlrpc_value_type(value)) {
    case XMLRPC_TYPE_INT: {
        int i = 0;
        xmlrpc_read_int(&env, value, &i);
        out = "int:" + std::to_string(i);
        break;
    }
    case XMLRPC_TYPE_I8: {
        xmlrpc_int64 i = 0;
        xmlrpc_read_i8(&env, value, &i);
        out = "i8:" + std::to_string(i);
        break;
    }
    case XMLRPC_TYPE_BOOL: {
        xmlrpc_bool b = 0;
        xmlrpc_read_bool(&env, value, &b);
        out = b ? "true" : "false";
        break;
    }
    case XMLRPC_TYPE_DOUBLE: {
        double d = 0;
        xmlrpc_read_double(&env, value, &d);
        char text[40];
        std::snprintf(text, sizeof text, "double:%.17g", d);
        out = text;
        break;
    }
    case XMLRPC_TYPE_DATETIME:
        out = describeDateTime(&env, value);
        break;
    case XMLRPC_TYPE_STRING:
        out = describeString(&env, value);
        break;
    case XMLRPC_TYPE_BASE64:
        out = describeBase64(&env, value);
        break;
    case XMLRPC_TYPE_NIL:
        out = "nil";
        break;
    case XMLRPC_TYPE_STRUCT:
        out = describeStruct(&env, value);
        break;
    case XMLRPC_TYPE_ARRAY:
        out = describeArray(&env, value);
        break;
    default:
        out = "?";
    }
    EXPECT_FALSE(env.fault_occurred);
    xmlrpc_env_clean(&env);
    return out;
}

struct Read {
    std::string value; // described; empty when refused or a fault response
    int faultCode = 0;
    std::string faultText; // a parse fault's, or the server's
    bool serverFault = false;
};

Read read(const std::string& xml) {
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    AnswerReader reader(xml, kMaxDepth);
    xmlrpc_value* value = reader.read(&env);
    Read outcome;
    if (value != nullptr) {
        outcome.value = describe(value);
        xmlrpc_DECREF(value);
    }
    if (env.fault_occurred) {
        outcome.faultCode = env.fault_code;
        outcome.faultText = env.fault_string;
    } else if (const auto& fault = reader.serverFault()) {
        outcome.serverFault = true;
        outcome.faultCode = fault->code;
        outcome.faultText = fault->text;
    }
    xmlrpc_env_clean(&env);
    return outcome;
}

TEST(AnswerReaderTest, AcceptedAnswersGiveTheirValues) {
    struct Case {
        const char* name;
        std::string xml;
        std::string value;
    };
    const Case cases[] = {
        {"string", response("<value><string>hello</string></value>"), "'hello'"},
        {"bare text keeps its spaces", response("<value> a b </value>"), "' a b '"},
        {"empty value", response("<value></value>"), "''"},
        {"empty-element value", response("<value/>"), "''"},
        {"text around a typed value is dropped", response("<value> x<int>7</int>y </value>"),
         "int:7"},
        {"int, i4, i1, i2 and signs",
         response("<value><array><data><value><int>+7</int></value><value><i4>-2147483648</i4>"
                  "</value><value><i1>07</i1></value><value><ex:i2>2147483647</ex:i2></value>"
                  "</data></array></value>"),
         "[int:7,int:-2147483648,int:7,int:2147483647]"},
        {"i8 in both spellings",
         response("<value><array><data><value><i8>-9223372036854775808</i8></value>"
                  "<value><ex:i8>+9223372036854775807</ex:i8></value></data></array></value>"),
         "[i8:-9223372036854775808,i8:9223372036854775807]"},
        {"an i8 with a reference or CDATA is read as XML reads it",
         response("<value><array><data><value><i8>&#53;</i8></value><value><i8><![CDATA[6]]>"
                  "</i8></value></data></array></value>"),
         "[i8:5,i8:6]"},
        {"booleans",
         response("<value><array><data><value><boolean>0</boolean></value><value><boolean>1"
                  "</boolean></value></data></array></value>"),
         "[false,true]"},
        {"nil in both spellings, content ignored",
         response("<value><array><data><value><nil/></value><value><ex:nil>x</ex:nil></value>"
                  "</data></array></value>"),
         "[nil,nil]"},
        {"base64 skips blanks and bytes outside its alphabet",
         response("<value><base64>AA E!C\n</base64></value>"), "base64:000102"},
        {"base64 padding", response("<value><base64>QQ==</base64></value>"), "base64:41"},
        {"date compact",
         response("<value><dateTime.iso8601>20260315T10:22:33</dateTime.iso8601>"
                  "</value>"),
         "date:2026-03-15 10:22:33.000000"},
        {"date with dashes, lower-case t and a fraction",
         response("<value><dateTime.iso8601>2026-03-15t10:22:33.25</dateTime.iso8601></value>"),
         "date:2026-03-15 10:22:33.250000"},
        {"date without colons, with Z",
         response("<value><dateTime.iso8601>20260315T102233Z</dateTime.iso8601></value>"),
         "date:2026-03-15 10:22:33.000000"},
        {"date fraction beyond microseconds is cut",
         response("<value><dateTime.iso8601>20260315T10:22:33.1234567</dateTime.iso8601>"
                  "</value>"),
         "date:2026-03-15 10:22:33.123456"},
        {"references, CDATA and comments",
         response("<value><string>&lt;&gt;&amp;&quot;&apos;&#65;&#x42;&#0067;<![CDATA[<&>]]>"
                  "a<!-- note -->b<?pi x?>c</string></value>"),
         "'<>&\"'ABC<&>abc'"},
        {"characters above U+FFFF and U+FDD0, written out or referenced, come carried",
         response("<value>a\xF0\x9F\x98\x80<![CDATA[\xF0\x9F\x98\x80]]>&#x1F600;&#65024;"
                  "\xEF\xB7\x90&#xFDD0;</value>"),
         "'" +
             *utf8ToCarriedUtf8("a\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xEF\xB8\x80"
                                "\xEF\xB7\x90\xEF\xB7\x90") +
             "'"},
        {"line ends become LF, and xmlrpc-c's strings make a referenced CR one too",
         response("<value>a\r\nb\rc&#13;</value>"), "'a\nb\nc\n'"},
        {"struct members in either order, names as written",
         response("<value><struct> <member><value>1</value><name> k </name></member>"
                  "<member><name></name><value><int>2</int></value></member> </struct></value>"),
         "{' k ':'1','':int:2}"},
        {"of two members of one name the last wins, in the first's place",
         response("<value><struct><member><name>a</name><value>1</value></member>"
                  "<member><name>b</name><value>2</value></member>"
                  "<member><name>a</name><value>3</value></member></struct></value>"),
         "{'a':'3','b':'2'}"},
        {"array with text between items",
         response("<value><array> <data><value>1</value> x <value><array><data/></array>"
                  "</value></data></array></value>"),
         "['1',[]]"},
        {"empty struct", response("<value><struct/></value>"), "{}"},
        {"attributes, declaration, instructions and comments around",
         "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n<!-- c --><?pi x?>"
         "<methodResponse a=\"1\" b='&amp;&#65;'><params ><param><value>x</value></param>"
         "</params></methodResponse >\n<!-- d -->\n",
         "'x'"},
    };
    for (const Case& c : cases) {
        const Read outcome = read(c.xml);
        EXPECT_EQ(outcome.faultCode, 0) << c.name << ": " << outcome.faultText;
        EXPECT_EQ(outcome.value, c.value) << c.name;
    }
}

TEST(AnswerReaderTest, RefusedAnswersGiveTheirFaults) {
    struct Case {
        const char* name;
        std::string xml;
        int faultCode;
        std::string faultText;
    };
    std::string deep;
    for (int i = 0; i < kMaxDepth; ++i) {
        deep += "<value><array><data>";
    }
    const Case cases[] = {
        {"int with a blank", response("<value><int> 7 </int></value>"), XMLRPC_PARSE_ERROR,
         "<int> content ' 7 ' starts with white space"},
        {"int with junk", response("<value><int>7x</int></value>"), XMLRPC_PARSE_ERROR,
         "<int> value '7x' contains non-numerical junk: 'x'"},
        {"int above 32 bits", response("<value><int>2147483648</int></value>"), XMLRPC_PARSE_ERROR,
         "<int> value 2147483648 is above the range allowed by XML-RPC (maximum is 2147483647)"},
        {"empty int", response("<value><int/></value>"), XMLRPC_PARSE_ERROR,
         "<int> XML element content is empty"},
        {"i8 with junk", response("<value><i8>5 00000000</i8></value>"), XMLRPC_PARSE_ERROR,
         "<i8> value '5 00000000' is not a 64-bit integer"},
        {"i8 beyond 64 bits", response("<value><ex:i8>9223372036854775808</ex:i8></value>"),
         XMLRPC_PARSE_ERROR, "<i8> value '9223372036854775808' is not a 64-bit integer"},
        {"boolean 2", response("<value><boolean>2</boolean></value>"), XMLRPC_PARSE_ERROR,
         "<boolean> XML element content must be either '0' or '1' according to XML-RPC.  This "
         "one has '2'"},
        {"double with two points", response("<value><double>1..5</double></value>"),
         XMLRPC_PARSE_ERROR,
         "<double> element value '1..5' is not a valid floating point number.  Two decimal "
         "points"},
        {"double with a trailing blank", response("<value><double>1.5 </double></value>"),
         XMLRPC_PARSE_ERROR,
         "<double> element value '1.5 ' is not a valid floating point number.  Garbage (not "
         "sign, digit, or period) starting at ' '"},
        {"double beyond the range", response("<value><double>1e309</double></value>"),
         XMLRPC_PARSE_ERROR,
         "<double> element value '1e309' is not a valid floating point number.  Garbage (not "
         "sign, digit, or period) starting at 'e309'"},
        {"month 13",
         response("<value><dateTime.iso8601>20261315T10:22:33</dateTime.iso8601></value>"),
         XMLRPC_PARSE_ERROR, "Month of year value 13 is not in the range 1-12"},
        {"date with a leading blank",
         response("<value><dateTime.iso8601> 20260315T10:22:33</dateTime.iso8601></value>"),
         XMLRPC_PARSE_ERROR,
         "value ' 20260315T10:22:33' is not of any form we recognize for a <dateTime.iso8601> "
         "element"},
        {"date with a fraction and Z",
         response("<value><dateTime.iso8601>20260315T10:22:33.5Z</dateTime.iso8601></value>"),
         XMLRPC_PARSE_ERROR,
         "value '20260315T10:22:33.5Z' is not of any form we recognize for a <dateTime.iso8601> "
         "element"},
        {"base64 with bits over", response("<value><base64>AA=</base64></value>"),
         XMLRPC_PARSE_ERROR, "Incorrect Base64 padding"},
        {"base64 with too much padding", response("<value><base64>QQ==QQ==</base64></value>"),
         XMLRPC_PARSE_ERROR, "Malformed Base64 data"},
        {"unknown element", response("<value><foo>1</foo></value>"), XMLRPC_PARSE_ERROR,
         "Unknown value type -- XML element is named <foo>"},
        {"two values in one", response("<value><string/><string/></value>"), XMLRPC_PARSE_ERROR,
         "<value> has 2 child elements.  Only zero or one make sense."},
        {"markup in a scalar", response("<value><string>a<b/></string></value>"),
         XMLRPC_PARSE_ERROR,
         "The child of a <value> element is neither <array> nor <struct>, but has 1 child "
         "elements of its own."},
        {"member without a value",
         response("<value><struct><member><name>a</name></member></struct></value>"),
         XMLRPC_PARSE_ERROR,
         "<member> element has 1 children.  Only one <name> and one <value> make sense."},
        {"array without data", response("<value><array/></value>"), XMLRPC_PARSE_ERROR,
         "<array> element has 0 children.  Only one <data> makes sense."},
        {"two params",
         "<methodResponse><params><param><value/></param><param><value/></param></params>"
         "</methodResponse>",
         XMLRPC_PARSE_ERROR, "Contains 2 items.  It should have 1."},
        {"another root", "<methodCall/>", XMLRPC_PARSE_ERROR,
         "XML-RPC response must consist of a <methodResponse> element.  This has a "
         "<methodCall> instead."},
        {"fault without a text",
         "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>4"
         "</int></value></member></struct></value></fault></methodResponse>",
         XMLRPC_PARSE_ERROR,
         "Invalid struct for <fault> value.  No member of struct has key 'faultString'"},
        {"fault code of 64 bits",
         "<methodResponse><fault><value><struct><member><name>faultCode</name><value><i8>4</i8>"
         "</value></member><member><name>faultString</name><value>s</value></member></struct>"
         "</value></fault></methodResponse>",
         XMLRPC_PARSE_ERROR,
         "Invalid struct for <fault> value.  Invalid value for 'faultCode' member.  Value of "
         "type I8 supplied where type INT was expected."},
        {"nested too deep", response(deep), XMLRPC_PARSE_ERROR,
         "response nested deeper than 1024 elements"},
        {"document type declaration", "<!DOCTYPE x>" + response("<value/>"), XMLRPC_PARSE_ERROR,
         "response nested deeper than 1024 elements"},
        {"a fault in the XML comes before one in its meaning",
         response("<value><foo/></value>") + "<x/>", XMLRPC_PARSE_ERROR,
         "Not valid XML: junk after the root element at '<x/>'"},
        {"empty body", "", XMLRPC_PARSE_ERROR, "Not valid XML: no element found"},
        {"cut short", response("<value>x</value>").substr(0, 60), XMLRPC_PARSE_ERROR,
         "Not valid XML: element without an end at 'x'"},
        {"end tag of another element", response("<value>x</valu>"), XMLRPC_PARSE_ERROR,
         "Not valid XML: end tag that does not match its start tag at '</valu></param></params>"
         "</methodResponse'"},
        {"undefined entity", response("<value>&foo;</value>"), XMLRPC_PARSE_ERROR,
         "Not valid XML: unknown reference at '&foo;'"},
        {"reference to a character XML has not", response("<value>&#1;</value>"),
         XMLRPC_PARSE_ERROR, "Not valid XML: reference to invalid character number"},
        // xmlrpc-c writes DEL for what a fault text cannot hold.
        {"control character", response("<value>a\x01</value>"), XMLRPC_PARSE_ERROR,
         "Not valid XML: control character at '\x7F'"},
        {"bytes that are no UTF-8", response("<value>a\xFF</value>"), XMLRPC_PARSE_ERROR,
         "Not valid XML: bytes that are no UTF-8 at '\x7F'"},
        {"duplicate attribute", "<methodResponse a='1' a='2'/>", XMLRPC_PARSE_ERROR,
         "Not valid XML: duplicate attribute at ' a='2'/>'"},
        {"attributes without a blank between", "<methodResponse a='1'b='2'/>", XMLRPC_PARSE_ERROR,
         "Not valid XML: malformed attribute at 'b='2'/>'"},
        {"another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + response("<value/>").substr(21),
         XMLRPC_PARSE_ERROR,
         "Not valid XML: encoding other than UTF-8 at "
         "'encoding=\"ISO-8859-1\"?><methodResponse><'"},
        {"\"--\" in a comment", "<!-- a -- b -->" + response("<value/>").substr(21),
         XMLRPC_PARSE_ERROR,
         "Not valid XML: \"--\" in a comment at '<!-- a -- b --><methodResponse><params><'"},
    };
    for (const Case& c : cases) {
        const Read outcome = read(c.xml);
        EXPECT_EQ(outcome.value, "") << c.name;
        EXPECT_FALSE(outcome.serverFault) << c.name;
        EXPECT_EQ(outcome.faultCode, c.faultCode) << c.name;
        EXPECT_EQ(outcome.faultText, c.faultText) << c.name;
    }
}

// xmlrpc-c read "0.75" as 0.75000000000000011 and "0.3" as
// 0.30000000000000004: each double must be the one nearest its text.
TEST(AnswerReaderTest, DoublesAreReadExactly) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"0.75", 0.75},
        {"0.3", 0.3},
        {"-0.1", -0.1},
        {"1e3", 1000.0},
        {".5", 0.5},
        {"+1.5", 1.5},
        {" 2.5", 2.5},
        {"1.", 1.0},
        {"12345678901234567890123", 12345678901234567890123.0},
        {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"0.1e1", 1.0},
    };
    for (const Case& c : cases) {
        const Read outcome =
            read(response(std::string("<value><double>") + c.text + "</double></value>"));
        char expected[40];
        std::snprintf(expected, sizeof expected, "double:%.17g", c.value);
        EXPECT_EQ(outcome.value, expected) << c.text;
    }
}

TEST(AnswerReaderTest, AFaultResponseGivesTheServersCodeAndText) {
    const std::string text = "no \xF0\x9F\x98\x80 here";
    const std::string xml =
        std::string("<?xml version=\"1.0\"?><methodResponse><fault><value><struct>"
                    "<member><name>faultString</name><value><string>" +
                    text +
                    "</string></value></member><member><name>extra</name><value/></member>"
                    "<member><name>faultCode</name><value><int>-7</int></value></member>"
                    "</struct></value></fault></methodResponse>");
    const Read outcome = read(xml);
    EXPECT_TRUE(outcome.serverFault);
    EXPECT_EQ(outcome.value, "");
    EXPECT_EQ(outcome.faultCode, -7);
    EXPECT_EQ(outcome.faultText, *utf8ToCarriedUtf8(text));
    EXPECT_EQ(restoreCarriedUtf8(outcome.faultText), text);

    const Read junkAfter = read(xml + "junk");
    EXPECT_FALSE(junkAfter.serverFault);
    EXPECT_EQ(junkAfter.faultCode, XMLRPC_PARSE_ERROR);
}

} // namespace
} // namespace orvane

namespace orvane {
namespace {

struct PackedRead {
    Read read;
    // The packed nouns' bytes, when the list was packed.
    std::optional<std::vector<std::string>> packed;
    // The list's items as the packing writes them, read from values.
    std::vector<std::string> itemBytes;
};

// The answer read, its nouns' list (the "Messages" of "success") either
// packed or not; the list itself is then set aside, so that the rest of
// the tree can be compared with a reading without packing.
PackedRead readPacking(const std::string& xml, bool pack) {
    xmlrpc_env env;
    xmlrpc_env_init(&env);
    AnswerReader reader(xml, kMaxDepth);
    if (pack) {
        reader.packNouns("success", "Messages");
    }
    xmlrpc_value* value = reader.read(&env);
    PackedRead outcome;
    if (env.fault_occurred) {
        outcome.read.faultCode = env.fault_code;
        outcome.read.faultText = env.fault_string;
    }
    xmlrpc_env_clean(&env);
    xmlrpc_env_init(&env);
    xmlrpc_value* wrapped = nullptr;
    if (value != nullptr && xmlrpc_value_type(value) == XMLRPC_TYPE_STRUCT) {
        xmlrpc_struct_find_value(&env, value, "success", &wrapped);
    }
    xmlrpc_value* list = nullptr;
    if (wrapped != nullptr && xmlrpc_value_type(wrapped) == XMLRPC_TYPE_STRUCT) {
        xmlrpc_struct_find_value(&env, wrapped, "Messages", &list);
    }
    if (const PackedNouns* nouns = packedNounsIn(list)) {
        outcome.packed.emplace();
        for (const PackedNoun& noun : *nouns) {
            outcome.packed->push_back(noun.bytes());
        }
    } else if (list != nullptr && xmlrpc_value_type(list) == XMLRPC_TYPE_ARRAY) {
        for (int i = 0; i < xmlrpc_array_size(&env, list); ++i) {
            xmlrpc_value* item = nullptr;
            xmlrpc_array_read_item(&env, list, static_cast<unsigned>(i), &item);
            std::string bytes;
            EXPECT_TRUE(PackedNoun::appendValue(item, bytes));
            outcome.itemBytes.push_back(bytes);
            xmlrpc_DECREF(item);
        }
    }
    if (list != nullptr) {
        xmlrpc_value* none = xmlrpc_nil_new(&env);
        xmlrpc_struct_set_value(&env, wrapped, "Messages", none);
        xmlrpc_DECREF(none);
        xmlrpc_DECREF(list);
    }
    if (wrapped != nullptr) {
        xmlrpc_DECREF(wrapped);
    }
    EXPECT_FALSE(env.fault_occurred) << (env.fault_occurred ? env.fault_string : "");
    xmlrpc_env_clean(&env);
    if (value != nullptr) {
        outcome.read.value = describe(value);
        xmlrpc_DECREF(value);
    }
    return outcome;
}

std::string legend(const std::string& messages) {
    return response("<value><struct><member><name>success</name><value><struct>"
                    "<member><name>Messages</name><value>" +
                    messages +
                    "</value></member>"
                    "<member><name>HasMoreData</name><value>next</value></member>"
                    "</struct></value></member></struct></value>");
}

std::string noun(const std::string& members) {
    return "<value><struct><member><name>Type</name><value>"
           "com.vestrel.orvane.nouns.MailMessage</value></member>" +
           members + "</struct></value>";
}

std::string member(const std::string& name, const std::string& value) {
    return "<member><name>" + name + "</name><value>" + value + "</value></member>";
}

// A legend part's nouns read straight into packed nouns hold what the
// value cells would: each noun's bytes are those of its struct packed, and
// the rest of the answer reads the same. What the packing does not read
// plainly is read into values, with the same tree or the same fault.
TEST(AnswerReaderTest, ALegendsNounsPackAsTheirValuesWouldOrAreReadAsValues) {
    const std::string plain =
        noun(member("Name", "<string>Re: &lt;plans&gt; &amp; more &#x1F600;</string>") +
             member("Sender", " Ann ") + member("Empty", "") + member("Also", "<string/>") +
             member("Size", "<int>-42</int>") + member("Four", "<i4>7</i4>") +
             member("Big", "<i8>-5000000000</i8>") + member("Read", "<boolean>1</boolean>") +
             member("Level", "<double>0.1</double>") +
             member("Date", "<dateTime.iso8601>20261214T10:20:30</dateTime.iso8601>") +
             member("Bytes", "<base64>AAEC</base64>") + member("None", "<nil/>") +
             member("Size:long", "<struct>" + member("long", "5000000000") + "</struct>") +
             member("List", "<array><data><value>a</value><value><int>1</int></value>"
                            "</data></array>")) +
        noun(member("Name", "second") + member("Digest", "<![CDATA[a <b> c]]>"));
    const struct Case {
        const char* name;
        std::string answer;
        bool packs;
    } cases[] = {
        {"nouns of every member type", legend("<array><data>" + plain + "</data></array>"), true},
        {"spaces between the elements",
         legend(" <array> <data> " + noun(member("Name", "x")) + " </data> </array> "), true},
        {"no nouns", legend("<array><data></data></array>"), true},
        {"a CR written as a reference",
         legend("<array><data>" + noun(member("Name", "a&#13;b")) + "</data></array>"), false},
        {"a name given twice",
         legend("<array><data>" + noun(member("Name", "a") + member("Name", "b")) +
                "</data></array>"),
         false},
        {"a value before its name",
         legend("<array><data>" + noun("<member><value>v</value><name>Name</name></member>") +
                "</data></array>"),
         false},
        {"an item that is no struct", legend("<array><data><value>text</value></data></array>"),
         false},
        {"a noun without its type",
         legend("<array><data><value><struct>" + member("Name", "x") +
                "</struct></value></data></array>"),
         false},
        {"a type that is no string",
         legend("<array><data><value><struct>" + member("Type", "<int>1</int>") +
                "</struct></value></data></array>"),
         false},
        {"a number that is none",
         legend("<array><data>" + noun(member("Size", "<int>x</int>")) + "</data></array>"), false},
        {"a date past the wire's",
         legend("<array><data>" +
                noun(member("Date", "<dateTime.iso8601>20261314T10:20:30</dateTime.iso8601>")) +
                "</data></array>"),
         false},
        {"an array of two data", legend("<array><data></data><data></data></array>"), false},
        {"an end tag that does not match",
         legend("<array><data>" + noun(member("Name", "<string>x</int>")) + "</data></array>"),
         false},
        {"a list that is not the wrapper's",
         response(
             "<value><struct>" +
             member("Messages", "<array><data>" + noun(member("Name", "x")) + "</data></array>") +
             "</struct></value>"),
         false},
    };
    for (const Case& c : cases) {
        const PackedRead asValues = readPacking(c.answer, false);
        const PackedRead packing = readPacking(c.answer, true);
        EXPECT_EQ(packing.read.value, asValues.read.value) << c.name;
        EXPECT_EQ(packing.read.faultCode, asValues.read.faultCode) << c.name;
        EXPECT_EQ(packing.read.faultText, asValues.read.faultText) << c.name;
        ASSERT_EQ(packing.packed.has_value(), c.packs) << c.name;
        if (c.packs) {
            EXPECT_EQ(*packing.packed, asValues.itemBytes) << c.name;
        } else {
            EXPECT_EQ(packing.itemBytes, asValues.itemBytes) << c.name;
        }
    }
}

} // namespace
} // namespace orvane

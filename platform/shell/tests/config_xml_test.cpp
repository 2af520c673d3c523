// DMProcessConfigXML: the home screen's background document is applied to the
// registry; every other shape is refused and writes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "handset/handset.h"
#include "handset/test/device.h"
#include "handset/test/shell.h"

namespace {

// Each document is passed to DMProcessConfigXML as a null-terminated block and judged by the
// return code, the result pointer and the BgImage value read back from the registry. One suite
// holds documents that must succeed and the other documents that must fail, and both share a
// fixture that gives each test its own device. "Nothing written" can therefore be tested as "no
// value there at all". The closing tests leave the document good and change the flag or force the
// answer instead.
const std::u16string kHead = u"<wap-provisioningdoc><characteristic type=\"Home\">"
                             u"<characteristic type=\"HKCU\\ControlPanel\\Home\">";
// Closes the two characteristics and the root that kHead opens, in that order, so whatever goes
// between them must itself be balanced. Cases about wrong or missing closing tags spell out their
// own ending instead.
const std::u16string kTail = u"</characteristic></characteristic></wap-provisioningdoc>";

// The value is pasted in without escaping, so callers pass raw markup: an entity reaches the
// parser as an entity, and a stray less-than sign or ampersand makes the document malformed on
// purpose.
std::u16string BackgroundDoc(const std::u16string &value)
{
    return kHead + u"<parm name=\"BgImage\" value=\"" + value + u"\"/>" + kTail;
}

// The document in a block of exactly its size, so that reading past its end
// shows under the address sanitizer.
std::unique_ptr<WCHAR[]> Exact(const std::u16string &text)
{
    // One element more than the text, for the terminator; a one-character text gets two elements,
    // and reading a third is already outside the heap block.
    auto block = std::make_unique<WCHAR[]>(text.size() + 1);
    std::copy(text.begin(), text.end(), block.get());
    block[text.size()] = 0;
    return block;
}

// The empty optional covers a missing key, a failed query and a value that is not REG_SZ. It
// differs from a present string, so callers can tell "never written" from "written".
std::optional<std::u16string> ReadValue(const WCHAR *key, const WCHAR *name)
{
    HKEY opened;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
    WCHAR data[600] = {};
    // The size goes in as bytes, not characters: 600 two-byte characters make 1200.
    DWORD type = 0, size = sizeof data;
    LONG result = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
    // Closed before the result is examined, so both returns below leave no open key behind.
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::u16string(data);
}

// The hive is left out of the path because ReadValue opens keys under HKEY_CURRENT_USER, which the
// documents spell as the HKCU prefix.
std::optional<std::u16string> Background() { return ReadValue(u"ControlPanel\\Home", u"BgImage"); }

class ConfigXml : public ::testing::Test {
protected:
    handset::test::TemporaryDevice device_;
};

// The name becomes part of the test's name, so it must be unique in its suite and use only
// letters, digits and underscores. The document is also the text expected back, while value is the
// decoded form expected in the registry.
struct Applied {
    const char *name;
    std::u16string document;
    std::u16string value;
};

// WithParamInterface adds only the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from ConfigXml.
class ConfigXmlApplies : public ConfigXml, public ::testing::WithParamInterface<Applied> {};

TEST_P(ConfigXmlApplies, WritesTheValueAndHandsBackACopy)
{
    const Applied &c = GetParam();
    auto document = Exact(c.document);
    LPWSTR result = nullptr;
    ASSERT_EQ(DMProcessConfigXML(document.get(), CFGFLAG_PROCESS, &result), S_OK);
    ASSERT_NE(result, nullptr);
    // The copy is compared with the source text, so entities and spacing must come back undecoded
    // although the registry gets the decoded value.
    EXPECT_EQ(std::u16string(result), c.document);
    EXPECT_NE(result, document.get());
    // The block belongs to the caller and is released with delete[], so it has to be a separate
    // array allocation, as the pointer check above demands.
    delete[] result;
    EXPECT_EQ(Background(), c.value);
}

// In "entities" the five named references give & < > " and ', then decimal 65 gives A and hex 42
// (66) gives B. "spacing" mixes single quotes, blanks around the equals sign and before closing
// brackets, swapped attributes and a separate closing tag. With two parms of one name, the second
// overwrites the first.
INSTANTIATE_TEST_SUITE_P(
    Documents, ConfigXmlApplies,
    ::testing::Values(
        Applied{"path", BackgroundDoc(u"\\My Documents\\yxseths2.bkf"), u"\\My Documents\\yxseths2.bkf"},
        Applied{"empty", BackgroundDoc(u""), u""},
        Applied{"entities", BackgroundDoc(u"a&amp;b&lt;&gt;&quot;&apos;&#65;&#x42;"), u"a&b<>\"'AB"},
        Applied{"spacing",
                u"  <wap-provisioningdoc>\r\n <characteristic type='Home' >\n"
                u"  <characteristic  type = \"HKCU\\ControlPanel\\Home\">\n"
                u"   <parm value=\"x\" name=\"BgImage\" ></parm>\n  </characteristic >\n </characteristic>\n"
                u"</wap-provisioningdoc >\n",
                u"x"},
        Applied{"twoParmsLastWins",
                kHead + u"<parm name=\"BgImage\" value=\"one\"/><parm name=\"BgImage\" value=\"two\"/>" + kTail,
                u"two"}),
    [](const auto &info) { return std::string(info.param.name); });

struct Refused {
    const char *name;
    std::u16string document;
};

class ConfigXmlRefuses : public ConfigXml, public ::testing::WithParamInterface<Refused> {};

TEST_P(ConfigXmlRefuses, FailsAndWritesNothing)
{
    auto document = Exact(GetParam().document);
    // Starts as a non-null junk pointer, so the null check below proves that the failing call
    // cleared it.
    LPWSTR result = reinterpret_cast<LPWSTR>(1);
    HRESULT hr = DMProcessConfigXML(document.get(), CFGFLAG_PROCESS, &result);
    EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(Background(), std::nullopt);
}

// A parm that is valid inside a registry key, so the cases built on it fail because of what
// surrounds it.
const std::u16string kParm = u"<parm name=\"BgImage\" value=\"x\"/>";

// Most cases spoil one thing in an otherwise good document. In "emptyKeyPart" two backslashes in a
// row leave an empty part between HKCU and Home; in "keyInsideKey" a third characteristic sits
// inside the registry key that kHead already opened. The two "cut" cases end in the middle of a
// value and of an entity, where a parser looking for the closing quote or semicolon would run off
// the exact-size block.
INSTANTIATE_TEST_SUITE_P(
    Documents, ConfigXmlRefuses,
    ::testing::Values(
        Refused{"empty", u""},
        Refused{"otherRoot", u"<wap-provisioning>" + kParm + u"</wap-provisioning>"},
        Refused{"declaration", u"<?xml version=\"1.0\"?>" + BackgroundDoc(u"x")},
        Refused{"comment", kHead + u"<!-- x -->" + kParm + kTail},
        Refused{"rootAttribute", u"<wap-provisioningdoc version=\"1.0\"></wap-provisioningdoc>"},
        Refused{"parmOutsideRegistryKey",
                u"<wap-provisioningdoc><characteristic type=\"Home\">" + kParm +
                    u"</characteristic></wap-provisioningdoc>"},
        Refused{"parmAtTop", u"<wap-provisioningdoc>" + kParm + u"</wap-provisioningdoc>"},
        Refused{"unknownHive", u"<wap-provisioningdoc><characteristic type=\"HKXX\\ControlPanel\\Home\">" + kParm +
                                   u"</characteristic></wap-provisioningdoc>"},
        Refused{"emptyKeyPart", u"<wap-provisioningdoc><characteristic type=\"HKCU\\\\Home\">" + kParm +
                                    u"</characteristic></wap-provisioningdoc>"},
        Refused{"keyInsideKey", kHead + u"<characteristic type=\"Sub\">" + kParm + u"</characteristic>" + kTail},
        Refused{"unknownElement", kHead + u"<nocharacteristic/>" + kTail},
        Refused{"text", kHead + u"text" + kParm + kTail},
        Refused{"missingValue", kHead + u"<parm name=\"BgImage\"/>" + kTail},
        Refused{"missingName", kHead + u"<parm value=\"x\"/>" + kTail},
        Refused{"emptyName", kHead + u"<parm name=\"\" value=\"x\"/>" + kTail},
        Refused{"extraAttribute", kHead + u"<parm name=\"BgImage\" value=\"x\" datatype=\"string\"/>" + kTail},
        Refused{"repeatedAttribute", kHead + u"<parm name=\"BgImage\" name=\"B\" value=\"x\"/>" + kTail},
        Refused{"unquoted", kHead + u"<parm name=BgImage value=\"x\"/>" + kTail},
        Refused{"unknownEntity", BackgroundDoc(u"&nbsp;")},
        Refused{"bareAmpersand", BackgroundDoc(u"a & b")},
        Refused{"nulReference", BackgroundDoc(u"&#0;")},
        Refused{"surrogateReference", BackgroundDoc(u"&#xD800;")},
        Refused{"lessThanInValue", BackgroundDoc(u"a<b")},
        Refused{"wrongClose", kHead + kParm + u"</characteristic></parm></wap-provisioningdoc>"},
        Refused{"unclosed", kHead + kParm + u"</characteristic>"},
        Refused{"cutInAttribute", kHead + u"<parm name=\"BgImage\" value=\"x"},
        Refused{"cutInEntity", kHead + u"<parm name=\"BgImage\" value=\"&amp"},
        Refused{"trailingElement", BackgroundDoc(u"x") + u"<x/>"},
        Refused{"twoRoots", BackgroundDoc(u"x") + BackgroundDoc(u"y")},
        // The good values of a document come to nothing when a later part is bad.
        Refused{"badAfterGood", kHead + kParm + u"<parm name=\"Other\"/>" + kTail}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ConfigXml, OnlyTheProcessFlagIsHonoured)
{
    // With aborting switched off, an unsupported flag comes back as a failed HRESULT that can be
    // checked. The checks below are all EXPECTs, so the line that switches it on again is reached
    // even when one fails.
    handset::test::SetUnsupportedAborts(false);
    auto document = Exact(BackgroundDoc(u"x"));
    LPWSTR result = nullptr;
    EXPECT_TRUE(FAILED(DMProcessConfigXML(document.get(), CFGFLAG_METADATA, &result)));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(Background(), std::nullopt);
    handset::test::SetUnsupportedAborts(true);
}

TEST_F(ConfigXml, AChosenResultAnswersWithoutApplying)
{
    auto document = Exact(BackgroundDoc(u"x"));
    LPWSTR result = nullptr;
    // The forced code comes back unchanged although the document is good, and a failing one leaves
    // the result null.
    handset::test::ForceConfigXmlResult(static_cast<HRESULT>(0x80042004u));
    EXPECT_EQ(DMProcessConfigXML(document.get(), CFGFLAG_PROCESS, &result), static_cast<HRESULT>(0x80042004u));
    EXPECT_EQ(result, nullptr);
    // S_OK is a forced answer too: the caller gets a block to free, yet the last check finds no
    // value in the registry. Only ClearConfigXmlResult ends the forcing.
    handset::test::ForceConfigXmlResult(S_OK);
    EXPECT_EQ(DMProcessConfigXML(document.get(), CFGFLAG_PROCESS, &result), S_OK);
    ASSERT_NE(result, nullptr);
    delete[] result;
    handset::test::ClearConfigXmlResult();
    EXPECT_EQ(Background(), std::nullopt);
}

} // namespace

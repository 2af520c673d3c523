/*
 * Reads a soft-key bar as a flat list of 16-bit values, checks its length against the button count
 * it declares, and writes the values unchanged as RCDATA.
 */
#include "menubar_statement.h"

namespace rc {

namespace {

// Must match the row layout the statement expects, since it alone decides how many values a given
// count calls for.
constexpr std::size_t kWordsPerButton = 7;

} // namespace

Resource ReadMenuBar(StatementReader &reader, const ResourceId &name, const Token &keyword)
{
    reader.SkipMemoryOptions();
    Token open = reader.Open("SHMENUBAR");
    std::vector<std::uint16_t> words;
    while (!reader.AtClose(open)) {
        words.push_back(reader.Word("soft-key bar value"));
        // A comma is needed between values but optional after the last. The closing END or brace
        // is only peeked at, so AtClose still sees it.
        if (!reader.TakePunct(",") && !reader.PeekWord("END") && !reader.PeekPunct("}"))
            reader.Fail(reader.Peek(), "',' expected between the bar's values, found " +
                                           StatementReader::Describe(reader.Peek()));
    }
    // Guards the read of words[1] just below.
    if (words.size() < 2) reader.Fail(keyword, "a soft-key bar starts with its menu id and its button count");
    std::size_t buttons = words[1];
    // Two leading values plus seven a button: a count of 2 needs 2 + 2 * 7 = 16 values.
    if (words.size() != 2 + buttons * kWordsPerButton)
        reader.Fail(keyword, "a soft-key bar of " + std::to_string(buttons) + " buttons has " +
                                 std::to_string(2 + buttons * kWordsPerButton) + " values, this one " +
                                 std::to_string(words.size()));
    BinaryWriter out;
    for (std::uint16_t word : words) out.Word(word);
    Resource resource;
    resource.type = ResourceId::Number(kTypeRcData);
    resource.name = name;
    resource.bytes = out.Take();
    resource.where = keyword.where;
    return resource;
}

} // namespace rc

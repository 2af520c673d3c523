/*
 * Turns a key script into steps and plays them on the device. Parsing splits each line into words
 * and checks the verb and its arguments, and the first bad line stops it. Running trusts that
 * check: it indexes the arguments and converts numbers without testing them again, so only steps
 * that came from ParseKeyScript may be passed to it. After each step it waits for the front
 * program to become idle, so that the next step meets a settled screen.
 */
#include "tools/handset/key_script.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "handset/handset.h"
#include "handset/test/control.h"

namespace handset_tool {

namespace {

// Words split on blanks; a double-quoted word keeps its blanks.
std::vector<std::string> Words(const std::string &line)
{
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            std::size_t close = line.find('"', i + 1);
            // A quote that is never closed runs to the end of the line. The position then lands
            // one past the end, which the loop's test ends on.
            if (close == std::string::npos) close = line.size();
            // The quotes are dropped, so "a b" gives the word a b, and an empty pair gives an
            // empty word.
            word = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            std::size_t end = line.find_first_of(" \t", i);
            word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end == std::string::npos ? line.size() : end;
        }
        words.push_back(word);
    }
    return words;
}

bool Milliseconds(const std::string &text, unsigned long *ms)
{
    // At most nine digits, so the largest value is 999999999 and stoul cannot overflow. The result
    // is written only on success.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 9) return false;
    *ms = std::stoul(text);
    return true;
}

// Returns 0 for an unknown word, which Check takes as a bad argument; the real button ids are not
// 0.
int AnswerId(const std::string &word)
{
    if (word == "ok") return IDOK;
    if (word == "cancel") return IDCANCEL;
    if (word == "yes") return IDYES;
    if (word == "no") return IDNO;
    if (word == "retry") return IDRETRY;
    return 0;
}

void Pause(unsigned long ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Returns an empty string for a good step, otherwise the text for the error message. A verb added
// here also needs its branch in RunKeyScript, where an unknown verb would pass without doing
// anything.
std::string Check(const ScriptStep &s)
{
    const auto &a = s.arguments;
    unsigned long ms;
    if (s.verb == "press") {
        if (a.empty() || a.size() > 2 || !handset::test::KeyByName(a[0])) return "press KEY [MS]";
        if (a.size() == 2 && !Milliseconds(a[1], &ms)) return "press KEY [MS]: MS is a number";
    } else if (s.verb == "down" || s.verb == "up") {
        if (a.size() != 1 || !handset::test::KeyByName(a[0])) return s.verb + " KEY";
    } else if (s.verb == "type") {
        if (a.size() != 1 || a[0].find_first_not_of("0123456789*#") != std::string::npos) return "type TEXT (0-9 * #)";
    } else if (s.verb == "wait") {
        if (a.size() != 1 || !Milliseconds(a[0], &ms)) return "wait MS";
    } else if (s.verb == "shot") {
        if (a.size() != 1) return "shot FILE.png";
    } else if (s.verb == "answer") {
        if (a.size() != 1 || !AnswerId(a[0])) return "answer ok|cancel|yes|no|retry";
    } else if (s.verb == "set") {
        if (a.size() < 2) return "set NAME VALUE";
    } else {
        return "no step \"" + s.verb + "\" (press down up type wait shot answer set)";
    }
    return "";
}

} // namespace

bool ParseKeyScript(const std::string &path, std::vector<ScriptStep> *steps, std::string *error)
{
    std::ifstream in(path);
    if (!in) {
        *error = path + ": cannot read the script";
        return false;
    }
    std::string line;
    // Blank and comment lines are counted too, so the number in an error is the line's place in
    // the file.
    for (int number = 1; std::getline(in, line); ++number) {
        // getline leaves the '\r' of a "\r\n" line end in place, where it would become part of the
        // last word.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words = Words(line);
        // Only a '#' that begins the first word makes a comment, so "type #" still types the key.
        if (words.empty() || words[0][0] == '#') continue;
        ScriptStep step{number, words[0], std::vector<std::string>(words.begin() + 1, words.end())};
        std::string why = Check(step);
        if (!why.empty()) {
            *error = path + ":" + std::to_string(number) + ": " + why;
            return false;
        }
        // Steps are added to what the list already holds, and those before a bad line stay in it
        // on failure.
        steps->push_back(step);
    }
    return true;
}

bool RunKeyScript(const std::string &path, const std::vector<ScriptStep> &steps, std::string *error)
{
    for (const ScriptStep &s : steps) {
        const auto &a = s.arguments;
        auto fail = [&](const std::string &why) {
            *error = path + ":" + std::to_string(s.line) + ": " + why;
            return false;
        };
        if (s.verb == "press") {
            UINT key = handset::test::KeyByName(a[0]);
            handset::test::KeyDown(key);
            // Without MS the key goes up at once.
            if (a.size() == 2) Pause(std::stoul(a[1]));
            handset::test::KeyUp(key);
        } else if (s.verb == "down") {
            // The key stays down through the following steps until an "up" for it.
            handset::test::KeyDown(handset::test::KeyByName(a[0]));
        } else if (s.verb == "up") {
            handset::test::KeyUp(handset::test::KeyByName(a[0]));
        } else if (s.verb == "type") {
            for (char c : a[0]) {
                // One character at a time with a wait after each, so the program can deal with a
                // key before the next one comes.
                handset::test::TypeKeys(std::string(1, c));
                handset::test::WaitForFrontIdle(5000);
            }
        } else if (s.verb == "wait") {
            Pause(std::stoul(a[0]));
        } else if (s.verb == "shot") {
            handset::test::WaitForFrontIdle(5000);
            std::string why;
            if (!handset::test::SaveScreenshot(a[0], &why)) return fail("shot " + a[0] + ": " + why);
        } else if (s.verb == "answer") {
            // The box may still be on its way up: a box is listed a moment
            // before it comes in front, and the answer goes to the front.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            bool answered = false;
            // The answer is tried before the clock is read, so there is at least one try, then one
            // about every 10 ms for up to 5 seconds.
            while (!(answered = handset::test::AnswerMessageBoxWith(AnswerId(a[0]))) &&
                   std::chrono::steady_clock::now() < until)
                Pause(10);
            if (!answered) return fail("no open box takes " + a[0]);
        } else if (s.verb == "set") {
            int status = 0;
            // When SetDeviceSetting knows the name, its status alone decides. Otherwise the step
            // must be exactly NAME VALUE and goes to the plain setter; a third word makes it fail.
            bool written = SetDeviceSetting(a, &status) ? status == 0
                                                         : a.size() == 2 && handset::device::WriteSetting(a[0], a[1]);
            if (!written) return fail("set " + a[0] + " failed");
        }
        // The result is not looked at: a program still busy after 5000 ms does not fail the
        // script.
        handset::test::WaitForFrontIdle(5000);
    }
    return true;
}

} // namespace handset_tool

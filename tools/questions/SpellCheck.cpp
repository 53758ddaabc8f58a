/*
 * Decides which words of a text are unknown, asking the project's word lists first and Hunspell
 * second. unknownWords() splits the text and puts each word to knows(), which remembers its
 * verdicts in seen_. Those verdicts depend on both sources, so whatever changes a source must also
 * clear seen_. Without a dictionary the lists alone decide.
 */
#include "tools/questions/SpellCheck.h"

#include <hunspell/hunspell.hxx>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/Files.h"
#include "tools/questions/QuestionText.h"

std::string SpellCheck::defaultWordFolder() {
    const char* source = std::getenv("BRIVANTA_SOURCE_DIR");
    // A variable that is set but empty counts as unset.
    return std::string(source && *source ? source : BRIVANTA_SOURCE_TREE) + "/assets/questions/words";
}

SpellCheck::SpellCheck() = default;
SpellCheck::~SpellCheck() = default;

bool SpellCheck::openDictionary(const std::string& base, std::string& error) {
    hunspell_.reset();
    seen_.clear();
    const std::string aff = base + ".aff";
    const std::string dic = base + ".dic";
    for (const std::string& path : {aff, dic}) {
        if (!Files::isValidFile(path)) {
            error = "the dictionary file " + path + " cannot be read (install hunspell-es)";
            return false;
        }
    }
    hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
    // Hunspell has no failure result; a dictionary that loaded nothing does not even know "de".
    if (!hunspell_->spell(std::string("de"))) {
        hunspell_.reset();
        error = "the dictionary " + base + " did not load";
        return false;
    }
    return true;
}

int SpellCheck::addWordLists(const std::string& folder, std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = "the word list folder " + folder + " does not exist";
        return 0;
    }
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) files.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes the reading order, and so the error that is
    // left, repeatable.
    std::sort(files.begin(), files.end());
    int read = 0;
    for (const auto& path : files) {
        std::string text;
        if (!Files::readFile(path, text)) {
            error = "the word list " + path + " cannot be read";
            // One unreadable list does not stop the others, so error can be set although the count
            // returned is positive.
            continue;
        }
        addWords(text);
        ++read;
    }
    if (read == 0 && error.empty()) error = "the word list folder " + folder + " holds no list";
    return read;
}

void SpellCheck::addWords(const std::string& text) {
    for (auto& w : QuestionText::letterRuns(text)) {
        // Must precede the insert below, which moves w away.
        listedLower_.insert(QuestionText::toLower(w));
        listed_.insert(std::move(w));
    }
    // A word cached as unknown may have just been listed.
    seen_.clear();
}

bool SpellCheck::knows(const std::string& word) {
    auto it = seen_.find(word);
    if (it != seen_.end()) return it->second;
    const std::string lower = QuestionText::toLower(word);
    // As Hunspell does for its own words: a listed word may start a sentence capitalised, and a
    // listed name may be written in capitals.
    bool known = listed_.count(word) || listed_.count(lower) ||
                 (QuestionText::isAllCaps(word) && listedLower_.count(lower));
    // The lower-cased form is tried only if it differs, which saves a second identical lookup.
    if (!known && hunspell_) known = hunspell_->spell(word) || (lower != word && hunspell_->spell(lower));
    seen_.emplace(word, known);
    return known;
}

std::vector<std::string> SpellCheck::unknownWords(const std::string& text) {
    std::vector<std::string> unknown;
    for (auto& w : QuestionText::wordsToCheck(text)) {
        // Repeats are compared as written, so the same word in two casings can be reported twice.
        if (knows(w) || std::find(unknown.begin(), unknown.end(), w) != unknown.end()) continue;
        unknown.push_back(std::move(w));
    }
    return unknown;
}

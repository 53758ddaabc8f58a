#pragma once
// The spelling check of the question checker: a word is known when Hunspell's Spanish dictionary
// knows it (as written or lower-cased) or when the project's own word lists hold it.
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Hunspell;

class SpellCheck {
public:
    // Debian's hunspell-es; the .aff and .dic files share this base.
    static constexpr const char* DEFAULT_DICTIONARY = "/usr/share/hunspell/es_ES";

    // The project's word lists: assets/questions/words of the source tree ($BRIVANTA_SOURCE_DIR, else
    // the tree this was built from). They are a checking aid that the game never reads, so they are
    // not shipped in the package.
    static std::string defaultWordFolder();

    SpellCheck();
    ~SpellCheck();
    SpellCheck(const SpellCheck&) = delete;
    SpellCheck& operator=(const SpellCheck&) = delete;

    // Opens base + ".aff" and base + ".dic". On failure error says why and nothing is known.
    bool openDictionary(const std::string& base, std::string& error);
    bool hasDictionary() const { return hunspell_ != nullptr; }

    // Adds every word of every file in the folder (one entry a line; an entry such as "Coca-Cola"
    // adds each of its words). Returns the number of files read; error is set when the folder is
    // missing or holds no list.
    int addWordLists(const std::string& folder, std::string& error);
    void addWords(const std::string& text);
    size_t listedWords() const { return listed_.size(); }

    bool knows(const std::string& word);
    // The words of the text to check that are not known, each once, in order of appearance.
    std::vector<std::string> unknownWords(const std::string& text);

private:
    std::unique_ptr<Hunspell> hunspell_;
    std::unordered_set<std::string> listed_;
    std::unordered_set<std::string> listedLower_;
    std::unordered_map<std::string, bool> seen_;
};

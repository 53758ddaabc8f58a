#pragma once
// Parsing of "Index.json", the list of question databases in the package: one object per database with
// the text members "id", "name" and "path". The bank registers what it accepts; the question linter
// reports every fault, so both read the index through this one parser.
#include <string>
#include <vector>

namespace QuestionIndex {

struct Entry {
    unsigned int position; // index of the entry in the file's array
    std::string id;
    std::string name;
    std::string path;
};

struct Fault {
    unsigned int position; // entry at fault
    std::string problem;   // "lacks \"name\"", "is not an object", ...
};

struct Result {
    // Set when the text is not an index at all (a JSON error, or no top-level array); for a JSON error
    // syntaxError is set and errorOffset is the parser's position.
    std::string error;
    bool syntaxError = false;
    size_t errorOffset = 0;
    // Usable entries in file order: complete, with an id that is a plain file name.
    std::vector<Entry> entries;
    // Entries that were skipped, one fault per problem found, in file order.
    std::vector<Fault> faults;

    bool parsed() const { return error.empty(); }
};

Result parse(const std::string& text);

} // namespace QuestionIndex

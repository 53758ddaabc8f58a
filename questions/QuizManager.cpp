/*
 * Keeps the questions of the loaded databases in an unread and a read store and moves pointers
 * between them as questions are drawn. At first use the singleton reads the index into a registry
 * and tries to copy the archives to the writable directory; load() then parses one archive,
 * numbers its questions and adopts the arena holding them. Drawing takes from the highest priority
 * left and files the question as read; dump() and the buffer version of load() save and restore
 * that state. Databases must be loaded before saved marks are applied, since marks match only
 * unread questions.
 */
#include "questions/QuizManager.h"

#include <algorithm>
#include <cstdlib>

#include "account/Pack.h"
#include "engine/platform/Files.h"
#include "engine/platform/Log.h"
#include "questions/QuestionDatabase.h"
#include "questions/QuestionIndex.h"

namespace {
std::unique_ptr<QuizManager> g_instance;

// The order in which the packs' databases are copied at start-up.
const int COPY_ORDER[Common::PACK_COUNT] = {0, 8, 7, 5, 6, 1, 2, 4, 3, 10, 9};

size_t countIn(const QuizManager::Store& store, Common::Color color) {
    auto it = store.find(color);
    if (it == store.end()) return 0;
    size_t n = 0;
    for (const auto& [prio, list] : it->second) n += list.size();
    return n;
}
} // namespace

// Returns a reference, so the empty result has to be a static string that outlives the call.
const std::string& QuizManager::QuizQuestion::getAnswer(unsigned int index) const {
    static const std::string none;
    return index < answerCount ? answers[index] : none;
}

void QuizManager::QuizQuestion::addAnswer(std::string text) {
    if (!text.empty() && answerCount < MAX_ANSWERS) answers[answerCount++] = std::move(text);
}

QuizManager::QuizQuestion* QuizManager::QuestionArena::make() {
    // Blocks double from 64 questions up to 1024: a big database takes a handful, a small one wastes little.
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
        // With these sizes 1000 questions fill blocks of 64, 128, 256 and 512 and put the last 40
        // into one of 1024.
        const size_t room = blocks_.empty() ? 64 : std::min<size_t>(blocks_.back().capacity() * 2, 1024);
        blocks_.emplace_back().reserve(room);
    }
    // The check above guarantees room, so emplace_back() never reallocates the block and pointers
    // handed out earlier stay valid.
    return &blocks_.back().emplace_back();
}

void QuizManager::QuestionArena::adopt(QuestionArena&& other) {
    // Moving a block moves its buffer, not the questions in it.
    for (auto& block : other.blocks_) blocks_.push_back(std::move(block));
    other.blocks_.clear();
}

size_t QuizManager::QuestionArena::size() const {
    size_t n = 0;
    for (const auto& block : blocks_) n += block.size();
    return n;
}

QuizManager* QuizManager::getInstance() {
    if (!g_instance) {
        // The instance is stored before startUp() runs, so a getInstance() call made during
        // start-up would get this object instead of starting a second one.
        g_instance.reset(new QuizManager());
        g_instance->startUp();
    }
    return g_instance.get();
}

// Destroys the bank, so pointers to it and to its questions must not be used afterwards.
void QuizManager::resetForTests() { g_instance.reset(); }

QuizManager::~QuizManager() { unloadAll(); }

void QuizManager::startUp() {
    // Every pack is available from the first start; its priority must exist before it is first loaded.
    Common::makeAllPacksAvailable();
    // Must come before the copying, because copyDBAndroid() takes the package path and name from
    // the registry and skips an id it does not find there.
    loadIndex();
    // Temporary files of copies a crash interrupted: the copy they were to replace is intact.
    for (const auto& [id, entry] : registry_) {
        const std::string copy = Files::writablePath(id + ".zip");
        if (!copy.empty()) Files::removeStaleTemps(copy);
    }
    copyDBAndroid(BASE_DB);
    for (int i : COPY_ORDER) copyDBAndroid(Common::Pack(i).getDB());
}

void QuizManager::loadIndex() {
    const std::string path = Files::packagePath(INDEX_FILE);
    std::string text, why;
    if (Files::readFile(path, text, Files::ReadLimits{SIZE_MAX, Files::packageDir()}, why) != Files::ReadStatus::Ok) {
        Log::print("Error parsing %s: the file cannot be read (%s)", INDEX_FILE, why.c_str());
        return;
    }
    const QuestionIndex::Result index = QuestionIndex::parse(text);
    if (!index.parsed()) {
        Log::print("Error parsing %s: %s", INDEX_FILE, index.error.c_str());
        return;
    }
    unsigned int logged = ~0u; // one line per skipped entry, however many faults it has
    // Comparing with the previous position is enough because the parser reports all faults of one
    // entry in a row.
    for (const auto& fault : index.faults) {
        if (fault.position == logged) continue;
        logged = fault.position;
        Log::print("%s entry %u %s; skipped", INDEX_FILE, fault.position, fault.problem.c_str());
    }
    for (const auto& e : index.entries) addDB(e.id.c_str(), e.name.c_str(), e.path.c_str());
}

// Replaces an entry already registered under the id, so of two index entries with the same id the
// later one counts. The entry starts as not copied, which makes load() read from the package until
// a copy succeeds.
void QuizManager::addDB(const char* id, const char* name, const char* path) {
    if (!id || !name || !path) return;
    if (!Files::isRelativeInside(path)) {
        Log::print("Database %s has a path outside the package (%s); not registered", id, path);
        return;
    }
    registry_[id] = DbEntry{name, path, path, {}, false};
}

void QuizManager::addDB(const char* id, const char* name, const char* data, unsigned int length) {
    if (!id || !name || (!data && length > 0)) return;
    const std::string target = Files::writablePath(std::string(id) + ".zip");
    if (target.empty()) return;
    const std::string folder = Files::writableDir();
    // An identical copy from an earlier start is kept as it is.
    std::string existing, why;
    bool same = Files::readFile(target, existing, Files::ReadLimits{length, Files::writableDir()}, why) ==
                    Files::ReadStatus::Ok &&
                existing.size() == length && existing.compare(0, length, data, length) == 0;
    // When the write fails the registry stays as it was, so a database of the index can still be
    // loaded from its package path.
    if (!same && !Files::writeAtomic(target, data, length)) return;
    // An existing entry keeps its packagePath, which load() needs if the copy disappears later.
    DbEntry& entry = registry_[id];
    entry.name = name;
    entry.path = target;
    entry.folder = folder;
    entry.copied = true;
}

// Reads the archive from the package and hands its bytes to the addDB() that writes the copy. A
// failure is only logged and leaves the entry untouched.
void QuizManager::copyDBAndroid(const char* id) {
    if (!id) return;
    auto it = registry_.find(id);
    if (it == registry_.end()) {
        Log::print("Database %s is not in the index; not copied", id);
        return;
    }
    const std::string source = Files::packagePath(it->second.packagePath);
    // The preset reason is what gets logged when source is empty, because the read that would fill
    // in why is then skipped.
    std::string bytes, why = "the path is refused";
    if (source.empty() ||
        Files::readFile(source, bytes, Files::ReadLimits{Files::MAX_ZIP_ARCHIVE_BYTES, Files::packageDir()}, why) !=
            Files::ReadStatus::Ok) {
        Log::print("Database %s cannot be read from the package (%s: %s)", id, it->second.packagePath.c_str(),
                   why.c_str());
        return;
    }
    // A copy of its own, because addDB() assigns to the name of this same registry entry while
    // reading the text passed in.
    const std::string name = it->second.name;
    addDB(id, name.c_str(), bytes.data(), static_cast<unsigned int>(bytes.size()));
}

bool QuizManager::isValidFile(const char* path) const { return path && Files::isValidFile(path); }

std::string QuizManager::getName(const char* id) const {
    auto it = id ? registry_.find(id) : registry_.end();
    return it == registry_.end() ? std::string() : it->second.name;
}

// The ids come out sorted, as the registry is a map keyed by id.
std::vector<std::string> QuizManager::getDBs() const {
    std::vector<std::string> ids;
    for (const auto& [id, entry] : registry_) ids.push_back(id);
    return ids;
}

// After a successful copy this is the path in the writable directory; before that it is the path
// as given in the index, relative to the package.
std::string QuizManager::getPath(const char* id) const {
    auto it = id ? registry_.find(id) : registry_.end();
    return it == registry_.end() ? std::string() : it->second.path;
}


// Appends to what is already loaded, so loading the same database twice adds its questions a
// second time under new ids.
bool QuizManager::load(const char* id, int prio) {
    if (!id || registry_.find(id) == registry_.end()) {
        Log::print("Database %s is not in the index; not loaded", id ? id : "(null)");
        return false;
    }
    const std::string entry = std::string(id) + ".json";
    const DbEntry& e = registry_.at(id);
    // The buffer is the bank's, kept from one database to the next: the bytes are only needed while parsing.
    std::string& bytes = scratch_;
    // The copy, when there is one; symlinks resolved, the file must still lie in the folder it was
    // registered in. Only when it went missing or became unreadable since start-up (asked after the
    // read failed, so a load costs no extra look-up) does the package's original stand in.
    std::string path;
    bool read = false;
    if (e.copied) {
        path = e.path;
        read = Files::readZipEntry(path, entry, bytes, e.folder);
        // A copy that failed to read but still passes isValidFile() keeps its path, so the
        // original is not tried and the load fails.
        if (!read && !Files::isValidFile(path)) path.clear();
    }
    if (path.empty()) {
        path = Files::packagePath(e.packagePath);
        read = !path.empty() && Files::readZipEntry(path, entry, bytes, Files::packageDir());
    }
    Log::print("Path %s", path.c_str());
    Log::print("Buffer Size %d", static_cast<int>(bytes.size()));
    if (!read) return false;

    QuestionDatabase::Result db = QuestionDatabase::parse(std::move(bytes));
    // A moved-from string has unspecified content, so it is cleared before reuse. If it still
    // holds more than 4 MiB of room, the swap below frees that.
    bytes.clear();
    if (bytes.capacity() > KEPT_BYTES) std::string().swap(bytes);
    if (!db.parsed()) {
        Log::print("Error parsing %s: %s", id, db.error.c_str());
        return false;
    }
    if (!db.faults.empty()) {
        // Each fault is either a skipped question or a whole colour array, so the difference is
        // the number of arrays.
        size_t missing = db.faults.size() - db.skippedQuestions();
        Log::print("Database %s: %zu bad questions skipped, %zu colour arrays missing or unusable", id,
                   db.skippedQuestions(), missing);
    }
    for (int c = 0; c < Common::CATEGORY_COUNT; ++c) {
        auto& incoming = db.questions[static_cast<size_t>(c)];
        // Skipped before the stores are touched, because operator[] would create an empty list and
        // selectRandom() relies on every list in the unread store having at least one question.
        if (incoming.empty()) continue;
        QuestionList& list = unread_[static_cast<Common::Color>(c)][prio];
        if (list.empty()) list.reserve(incoming.size());
        for (QuizQuestion* q : incoming) {
            q->setQuestionPrio(prio);
            // The id is the list's length at this moment: 40 questions get 0 to 39, and the next
            // database with the same colour and priority continues at 40. Saved ids therefore
            // match only if the same databases are loaded in the same order into lists nothing was
            // drawn from.
            q->setQuestionId(static_cast<int>(list.size()));
            list.push_back(q);
        }
    }
    // The lists already point into this arena, so it must be adopted before db goes out of scope
    // and would free the questions.
    arena_.adopt(std::move(db.arena));
    return true;
}

QuizManager::QuizQuestion* QuizManager::getQuestion(Common::Color color) {
    if (unread_.find(color) == unread_.end()) return nullptr;
    return selectRandom(color);
}

// Draws one question and files it as read at once. Priorities that run empty are removed, so a
// colour whose map is empty has been used up and is refilled from the read store.
QuizManager::QuizQuestion* QuizManager::selectRandom(Common::Color color) {
    auto colorIt = unread_.find(color);
    if (colorIt == unread_.end()) return nullptr; // no database ever supplied this colour
    auto& prios = colorIt->second;
    if (prios.empty()) {
        // Every question of the colour was asked: all of them are available again.
        auto readIt = read_.find(color);
        if (readIt != read_.end()) {
            for (auto& [prio, list] : readIt->second) {
                if (list.empty()) continue;
                QuestionList& target = prios[prio];
                for (QuizQuestion* q : list) target.push_back(q);
            }
            // Clears the record of asked questions for this colour too, so a dump() made after a
            // refill lists only questions drawn since then.
            readIt->second.clear();
        }
        if (prios.empty()) return nullptr; // a colour with no questions at all
    }
    // The map is sorted by ascending priority, so its last element is the highest: with priorities
    // -1, 0 and 3, the questions of 3 are drawn first.
    auto top = std::prev(prios.end());
    QuestionList& list = top->second;
    // lrand48() is never negative, and the remainder is a valid index: 13 with a list of 5 picks
    // index 3.
    size_t i = static_cast<unsigned long>(lrand48()) % list.size();
    QuizQuestion* q = list[i];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    // Saved first, because erasing top invalidates both the iterator and the list reference.
    const int prio = top->first;
    if (list.empty()) prios.erase(top);
    read_[color][prio].push_back(q);
    return q;
}

// Moves one given question from unread to read and returns it, or returns null when it is not in
// the unread store, for example because it was already asked.
QuizManager::QuizQuestion* QuizManager::markQuestionRead(Common::Color color, int prio, int id) {
    auto colorIt = unread_.find(color);
    if (colorIt == unread_.end()) return nullptr;
    auto prioIt = colorIt->second.find(prio);
    if (prioIt == colorIt->second.end()) return nullptr;
    QuestionList& list = prioIt->second;
    QuizQuestion* found = nullptr;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->getQuestionId() != id) continue;
        found = *it;
        read_[color][prio].push_back(found);
        list.erase(it);
        // Leaving the loop here is required, since erase() has invalidated the iterator.
        break;
    }
    // Keeps empty lists out of the unread store, as selectRandom() expects.
    if (list.empty()) colorIt->second.erase(prioIt);
    return found;
}

// Takes id before prio, the reverse of markQuestionRead(); both are int, so the compiler does not
// notice a swap.
QuizManager::QuizQuestion* QuizManager::getQuestionId(Common::Color color, int id, int prio) {
    Log::print("Get question ID: color %d id %d prio %d", static_cast<int>(color), id, prio);
    return markQuestionRead(color, prio, id);
}

// Writes nested counts and values: questions 5 and 9 of colour 2 at priority -1 become 1, 2, 1,
// 4294967295, 2, 5, 9. The buffer version of load() reads the same order and casts the priority
// back to -1, so both must change together.
void QuizManager::dump(Common::ByteBuffer* buffer) const {
    if (!buffer) return;
    buffer->write(static_cast<unsigned int>(read_.size()));
    for (const auto& [color, prios] : read_) {
        buffer->write(static_cast<unsigned int>(color));
        buffer->write(static_cast<unsigned int>(prios.size()));
        for (const auto& [prio, list] : prios) {
            buffer->write(static_cast<unsigned int>(prio));
            buffer->write(static_cast<unsigned int>(list.size()));
            for (const auto& q : list) buffer->write(static_cast<unsigned int>(q->getQuestionId()));
        }
    }
}

// Adds to the current read state without resetting it. Ids that match no unread question are
// passed over, and the result is still true.
bool QuizManager::load(Common::ByteBuffer* buffer) {
    if (!buffer) return false;
    struct Mark {
        Common::Color color;
        int prio;
        int id;
    };
    std::vector<Mark> marks;
    // A count with its top bit set stands for "nothing follows".
    auto count = [](unsigned int n) { return (n & 0x80000000u) ? 0u : n; };
    // A count that needs more bytes than remain cannot be real; refusing it early also bounds the loops.
    auto fits = [buffer](unsigned int n, size_t bytesEach) { return n <= buffer->remaining() / bytesEach; };

    unsigned int colors = 0;
    if (!buffer->read(colors)) return false;
    colors = count(colors);
    // Each colour takes at least 8 bytes, its number and its priority count, so with 20 bytes left
    // a count of 3 is refused.
    if (!fits(colors, 8)) return false;
    for (unsigned int ci = 0; ci < colors; ++ci) {
        unsigned int color = 0, prios = 0;
        if (!buffer->read(color) || !buffer->read(prios)) return false;
        // Checked before the cast below turns the number into a Color used as a map key.
        if (!Common::isCategory(static_cast<int>(color))) return false;
        prios = count(prios);
        if (!fits(prios, 8)) return false;
        for (unsigned int pi = 0; pi < prios; ++pi) {
            unsigned int prio = 0, ids = 0;
            if (!buffer->read(prio) || !buffer->read(ids)) return false;
            ids = count(ids);
            if (!fits(ids, 4)) return false;
            for (unsigned int k = 0; k < ids; ++k) {
                unsigned int id = 0;
                if (!buffer->read(id)) return false;
                marks.push_back({static_cast<Common::Color>(color), static_cast<int>(prio), static_cast<int>(id)});
            }
        }
    }
    // Applied only once the whole record has been read, so a refused record marks nothing.
    for (const Mark& m : marks) markQuestionRead(m.color, m.prio, m.id);
    return true;
}

void QuizManager::deleteAll(Store& store) { store.clear(); }

// Leaves the registry alone, so databases can be loaded again. Question pointers handed out
// earlier are invalid afterwards.
void QuizManager::unloadAll() {
    deleteAll(read_);
    deleteAll(unread_);
    arena_.clear();
}

size_t QuizManager::unreadCount(Common::Color color) const { return countIn(unread_, color); }
size_t QuizManager::readCount(Common::Color color) const { return countIn(read_, color); }

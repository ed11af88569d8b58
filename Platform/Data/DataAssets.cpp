/*
 * Turns a two-level folder tree into a map from type to name to file path, and answers every query
 * from that map; only ReadText goes back to the disk, to read the file behind an entry. List
 * builds the map, and once stored in _catalogue it is not altered: Rescan puts a new one in its
 * place, so objects still holding the old map keep a consistent view. Objects made without a root
 * take the map from a process-wide slot guarded by a mutex, or fill that slot. Queries take no
 * lock, so a Rescan must not overlap with queries on the same object.
 */
#include "Platform/Data/DataAssets.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "Platform/Log/Log.h"

#ifndef GORVANE_SOURCE_DIR
#define GORVANE_SOURCE_DIR "."
#endif

namespace gorvane::data {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view Extension = ".json";

// The shared listing of the default folder, by root (the environment may name another one).
struct SharedListing {
    std::mutex mutex;
    fs::path root;
    // Held as void because the Catalogue type is private to DataAssets; its default constructor
    // casts it back.
    std::shared_ptr<const void> catalogue;
};

// A function-local static is built on first use, under the language's own lock, so this also works
// from initialisers that run before main.
SharedListing& Shared() {
    static SharedListing shared;
    return shared;
}

// Reads errno, so it must run before any other call that could change it.
std::string ErrnoText() {
    return std::error_code(errno, std::generic_category()).message();
}

// A folder opened for listing. Entries are read through its descriptor, so no path is made for
// an entry that is not kept; a folder of the data tree is listed once per run, at start-up.
class Folder {
public:
    // A relative name is looked up inside the folder that `at` refers to; an absolute one ignores
    // `at`.
    Folder(int at, const char* name)
        : _fd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~Folder() {
        if (_fd >= 0)
            ::close(_fd);
    }
    // A copy would close the same descriptor a second time.
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    bool IsOpen() const { return _fd >= 0; }
    int Descriptor() const { return _fd; }

    enum class Kind { Folder, File, Other };

    // visit(name, kind) for every entry but "." and "..", a link counting as what it names.
    // False when the folder could not be read to its end (errno tells why).
    template <class Visit>
    bool Each(Visit&& visit) const {
        // The records start with 64-bit fields, so the buffer needs 8-byte alignment; the kernel
        // pads each record to keep the next one aligned too.
        alignas(8) char buffer[16384];
        for (;;) {
            const ssize_t size = ::getdents64(_fd, buffer, sizeof buffer);
            if (size == 0)
                return true;
            if (size < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            // Records vary in length, so d_reclen gives the step. It is added before the name is
            // tested, so that a skipped entry still moves the loop on.
            for (ssize_t at = 0; at < size;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += entry->d_reclen;
                const char* name = entry->d_name;
                // Just the two special names are dropped: ".." goes, while ".cache" still reaches
                // visit.
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                visit(std::string_view(name), KindOf(name, entry->d_type));
            }
        }
    }

private:
    // The type stored with the entry usually spares a stat call. Links, and entries whose file
    // system gives no type, need fstatat, which follows links here; a link that leads nowhere ends
    // up as Other.
    Kind KindOf(const char* name, unsigned char type) const {
        if (type == DT_DIR)
            return Kind::Folder;
        if (type == DT_REG)
            return Kind::File;
        if (type != DT_LNK && type != DT_UNKNOWN)
            return Kind::Other;
        struct stat status {};
        if (::fstatat(_fd, name, &status, 0) != 0)
            return Kind::Other;
        return S_ISDIR(status.st_mode)   ? Kind::Folder
               : S_ISREG(status.st_mode) ? Kind::File
                                         : Kind::Other;
    }

    int _fd;
};

// "data" and "Items" give "data/Items"; a folder that already ends in '/' gets no second one, and
// an empty folder gives the bare name.
std::string Joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

// The whole file; errno tells why when there is none.
std::optional<std::string> ReadWholeFile(const std::string& path, bool& opened) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    opened = fd >= 0;
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    // A size of zero, or a failed fstat, is no obstacle: the buffer then starts at one byte and
    // doubles as data arrives.
    const std::size_t expected =
        ::fstat(fd, &status) == 0 && status.st_size > 0 ? std::size_t(status.st_size) : 0;
    // One byte more than the file's size: a read that does not fill what it is given has
    // reached the end of a regular file, so a file read whole takes one read.
    std::string text(expected + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        // Reached when the file holds more than fstat reported. With a reported size of 100 the
        // buffer is 101 bytes; a read of 100 leaves it unfilled and ends the loop, while a read of
        // 101 doubles it to 202.
        if (used == text.size())
            text.resize(text.size() * 2);
        const ssize_t count = ::read(fd, text.data() + used, text.size() - used);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            // close may overwrite errno, which the caller is promised.
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        // Must be worked out before `used` grows, since it compares the count with the space that
        // was offered to this read.
        const bool filled = std::size_t(count) == text.size() - used;
        used += std::size_t(count);
        if (count == 0 || !filled)
            break;
    }
    ::close(fd);
    text.resize(used);
    return text;
}

}  // namespace

fs::path DataAssets::DefaultRoot() {
    const char* overridden = std::getenv("GORVANE_DATA_DIR");
    if (overridden != nullptr && *overridden != '\0') {
        return fs::path(overridden);
    }
    return fs::path(GORVANE_SOURCE_DIR "/data");
}

DataAssets::DataAssets() : _root(DefaultRoot()), _shared(true) {
    SharedListing& shared = Shared();
    // The lock is kept while the folder is listed, so threads that construct at the same moment
    // wait for one listing instead of each making their own. A root that differs from the stored
    // one, after a change of the environment, is listed afresh and takes over the slot.
    std::lock_guard lock(shared.mutex);
    if (shared.catalogue && shared.root == _root) {
        _catalogue = std::static_pointer_cast<const Catalogue>(shared.catalogue);
        return;
    }
    _catalogue = List(_root);
    shared.root = _root;
    shared.catalogue = _catalogue;
}

// _shared stays false here, so neither this listing nor a later Rescan reaches the shared slot.
DataAssets::DataAssets(fs::path root) : _root(std::move(root)) {
    Rescan();
}

void DataAssets::Rescan() {
    // Listing comes before the lock, so a slow disk does not hold up other threads that are
    // constructing from the shared slot.
    _catalogue = List(_root);
    if (!_shared)
        return;
    SharedListing& shared = Shared();
    std::lock_guard lock(shared.mutex);
    shared.root = _root;
    shared.catalogue = _catalogue;
}

// The result is never null: a root that cannot be opened gives an empty catalogue, which is why
// the queries use _catalogue without a check.
std::shared_ptr<const DataAssets::Catalogue> DataAssets::List(const fs::path& root) {
    auto catalogue = std::make_shared<Catalogue>();
    const std::string rootText = root.string();
    const Folder types(AT_FDCWD, rootText.c_str());
    if (!types.IsOpen()) {
        log::Warning("Data folder {} cannot be listed: {}", rootText, ErrnoText());
        return catalogue;
    }
    const auto listType = [&](std::string_view type, Folder::Kind kind) {
        if (kind != Folder::Kind::Folder)
            return;
        const std::string typeName(type);
        // The entry is made before the folder is opened, so a type whose folder is empty or
        // unreadable still shows up in Types(), with no names.
        auto& names = (*catalogue)[typeName];
        const std::string typeFolder = Joined(rootText, typeName);
        const Folder files(types.Descriptor(), typeName.c_str());
        const bool listed =
            files.IsOpen() && files.Each([&](std::string_view file, Folder::Kind fileKind) {
                // The length test rejects a file called just ".json", whose asset name would be
                // empty; "a.json" passes and becomes "a". The match is case-sensitive.
                if (fileKind != Folder::Kind::File || file.size() <= Extension.size() ||
                    !file.ends_with(Extension))
                    return;
                names.emplace(std::string(file.substr(0, file.size() - Extension.size())),
                              Joined(typeFolder, file));
            });
        if (!listed)
            log::Warning("Data folder {} cannot be listed: {}", typeFolder, ErrnoText());
    };
    if (!types.Each(listType))
        log::Warning("Data folder {} cannot be listed: {}", rootText, ErrnoText());
    return catalogue;
}

std::vector<std::string> DataAssets::Types() const {
    std::vector<std::string> types;
    for (const auto& [type, names] : *_catalogue) {
        types.push_back(type);
    }
    return types;
}

std::vector<std::string> DataAssets::Names(std::string_view type) const {
    std::vector<std::string> result;
    // The maps compare with std::less<>, so a string_view is looked up without building a string.
    // An unknown type gives an empty result, the same as a type without assets.
    auto found = _catalogue->find(type);
    if (found != _catalogue->end()) {
        for (const auto& [name, file] : found->second) {
            result.push_back(name);
        }
    }
    return result;
}

bool DataAssets::Contains(std::string_view type, std::string_view name) const {
    auto found = _catalogue->find(type);
    return found != _catalogue->end() && found->second.find(name) != found->second.end();
}

std::optional<std::string> DataAssets::ReadText(std::string_view type,
                                                std::string_view name) const {
    auto foundType = _catalogue->find(type);
    if (foundType == _catalogue->end()) {
        return std::nullopt;
    }
    auto foundName = foundType->second.find(name);
    if (foundName == foundType->second.end()) {
        return std::nullopt;
    }
    // Tells a file that would not open, such as one deleted since the listing, from one that
    // failed while being read. Both give nothing to the caller and differ only in the log; the
    // catalogue entry stays until a Rescan.
    bool opened = false;
    std::optional<std::string> text = ReadWholeFile(foundName->second, opened);
    if (!text && opened)
        log::Warning("Data asset {}/{} cannot be read", type, name);
    else if (!text)
        log::Warning("Data asset {}/{} cannot be opened", type, name);
    return text;
}

}  // namespace gorvane::data

/*
 * Writes and reads back the text records kept in staging folders: the plan of moves, the list of
 * the other staging folders, and a folder's identity line. The writers append each field as text,
 * and each path as its byte length, a blank and its bytes. The parsers walk the same text with one
 * Reader, whose cursor only moves forward. Any field that does not match makes the whole parse
 * fail, so a record cut short or altered yields nothing at all rather than part of a plan.
 */
#include "PlacementRecords.h"

#include <cstring>
#include <limits>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr char kIdentityHeader[] = "zelvo-carpeta 1 ";
constexpr char kPlanHeader[] = "zelvo-plan 3\n";
// Written by an earlier build: no way of moving on its files.
constexpr char kEarlierPlanHeader[] = "zelvo-plan 2\n";

// Number reads into unsigned long long, so every inode number fits there and is later narrowed to
// ino_t without loss.
static_assert(std::numeric_limits<ino_t>::max() <= std::numeric_limits<unsigned long long>::max());

// A path as our own files write it: relative, no empty, "." or ".." step.
bool Normal(const fs::path& p)
{
    if (p.is_absolute())
        return false;
    // Iterating a path yields each step, and a trailing separator yields an empty one, so "a/" is
    // refused along with "." and "..".
    for (const fs::path& step : p)
        if (step.empty() || step == "." || step == "..")
            return false;
    return true;
}

void PutPath(std::string& out, const fs::path& p)
{
    const std::string s = p.string();
    out += std::to_string(s.size());
    out += ' ';
    out += s;
}

class Reader {
public:
    explicit Reader(std::string text) : text(std::move(text)) {}
    bool AtEnd() const { return at == text.size(); }
    bool Literal(const char* s)
    {
        const std::size_t n = std::strlen(s);
        if (text.compare(at, n, s) != 0)
            return false;
        at += n;
        return true;
    }
    // Decimal digits and a blank; any value up to the largest unsigned long
    // long (an inode number may take all 20 digits), none beyond.
    bool Number(unsigned long long& n)
    {
        constexpr unsigned long long kLargest = std::numeric_limits<unsigned long long>::max();
        const std::size_t start = at;
        n = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            const unsigned digit = unsigned(text[at] - '0');
            // This refuses a digit that would overflow. For example, 1844674407370955161 followed
            // by 5 gives 18446744073709551615, the largest value; followed by 6 it is refused.
            if (n > (kLargest - digit) / 10)
                return false;
            n = n * 10 + digit;
        }
        // At least one digit and a following blank are required, so an empty field or "12\n"
        // fails.
        return at > start && Literal(" ");
    }
    // A way of moving and a blank.
    bool WayOf(Way& way)
    {
        if (at >= text.size())
            return false;
        const char c = text[at];
        // Only N, K and X are read; Unknown is never taken from a text.
        if (c != char(Way::New) && c != char(Way::Keep) && c != char(Way::Exchange))
            return false;
        ++at;
        way = Way(c);
        return Literal(" ");
    }
    // The rest of a line, without its end.
    bool Line(std::string& line)
    {
        // A last line without its newline fails, as a write cut off midway would leave it.
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            return false;
        line = text.substr(at, end - at);
        at = end + 1;
        return true;
    }
    bool Path(fs::path& p)
    {
        unsigned long long n = 0;
        // A length running past the end of the text is refused; at never exceeds the size, so the
        // subtraction cannot wrap.
        if (!Number(n) || n > text.size() - at)
            return false;
        p = text.substr(at, n);
        at += n;
        // Normal accepts an empty path, so emptiness is checked here too.
        return Normal(p) && !p.empty();
    }

private:
    std::string text;
    std::size_t at = 0;
};

}  // namespace

std::string PlanText(const Plan& plan)
{
    std::string text = kPlanHeader;
    for (const std::string& identity : plan.roots)
        text += "C " + identity + "\n";
    for (const fs::path& d : plan.folders) {
        text += "D ";
        PutPath(text, d);
        text += '\n';
    }
    for (const StagedFile& f : plan.files) {
        // The fields come in the order ParsePlan reads them: root, inode, way letter, name, then
        // relative path.
        text += "F " + std::to_string(f.root) + ' ' + std::to_string(f.inode) + ' ' + char(f.way) + ' ';
        PutPath(text, f.name);
        text += ' ';
        PutPath(text, f.relative);
        text += '\n';
    }
    return text;
}

std::optional<Plan> ParsePlan(std::string text)
{
    Reader r(std::move(text));
    Plan plan;
    // A plan with the earlier header has no way letter on its F lines, so its files keep
    // Way::Unknown.
    const bool earlier = r.Literal(kEarlierPlanHeader);
    if (!earlier && !r.Literal(kPlanHeader))
        return std::nullopt;
    // Every C line must come before the first D or F line, and each identity must be non-empty.
    for (std::string identity; r.Literal("C ");) {
        if (!r.Line(identity) || identity.empty())
            return std::nullopt;
        plan.roots.push_back(identity);
    }
    const std::size_t roots = plan.roots.size();
    while (!r.AtEnd()) {
        if (r.Literal("D ")) {
            fs::path d;
            if (!r.Path(d) || !r.Literal("\n"))
                return std::nullopt;
            plan.folders.push_back(d);
        } else if (r.Literal("F ")) {
            StagedFile f;
            unsigned long long root = 0, inode = 0;
            fs::path name;
            // root is checked against the C lines already read, so every file names a recorded
            // staging folder. A name with a separator is refused, because a staged name is a
            // single member of its folder.
            if (!r.Number(root) || root >= roots || !r.Number(inode) || inode > std::numeric_limits<ino_t>::max()
                || !(earlier || r.WayOf(f.way)) || !r.Path(name) || !r.Literal(" ") || !r.Path(f.relative)
                || !r.Literal("\n") || name.has_parent_path())
                return std::nullopt;
            f.root = int(root);
            f.inode = ino_t(inode);
            f.name = name.string();
            plan.files.push_back(std::move(f));
        } else {
            return std::nullopt;
        }
    }
    return plan;
}

// One length-prefixed path per line; an empty list gives an empty text, which ParseRoots reads
// back as an empty list.
std::string RootsText(const std::vector<fs::path>& roots)
{
    std::string text;
    for (const fs::path& r : roots) {
        PutPath(text, r);
        text += '\n';
    }
    return text;
}

std::optional<std::vector<fs::path>> ParseRoots(std::string text)
{
    Reader r(std::move(text));
    std::vector<fs::path> roots;
    while (!r.AtEnd()) {
        fs::path p;
        if (!r.Path(p) || !r.Literal("\n"))
            return std::nullopt;
        roots.push_back(p);
    }
    return roots;
}

std::string IdentityRecord(const std::string& identity)
{
    return kIdentityHeader + identity + "\n";
}

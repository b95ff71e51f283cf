/*
 * Gives SQLite connections the functions of Access-style statements, chiefly a LIKE of their own.
 * A LIKE pattern is folded, compiled into tokens and matched against text folded by the same
 * rules, so case and full-width forms make no difference. Within a query, likeFunction() keeps the
 * compiled pattern with the running statement; JetLikeMatch() compiles it on each call. The
 * remaining functions read their arguments, pass NULL through where the result depends on it, and
 * return text as UTF-8. Date() and Now() find their clock through the Database pointer given at
 * registration.
 */
#include "platform/db/JetFunctions.h"

#include "platform/Clock.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <sqlcipher/sqlite3.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// ---- LIKE ------------------------------------------------------------------

char32_t fold(char32_t c)
{
    // The full-width block lies 0xFEE0 above ASCII: U+FF21 (full-width A) becomes 0x41 and then
    // folds to "a".
    if (c >= 0xFF01 && c <= 0xFF5E) // full-width forms of ASCII signs, digits, letters
        c -= 0xFEE0;
    else if (c == 0x3000) // ideographic space
        c = U' ';
    return QChar::toCaseFolded(c);
}

// One step of a compiled pattern. ch is used by Literal, negate and ranges by Class; the
// characters are already folded.
struct Token {
    enum Kind { AnyRun, AnyOne, Literal, Class } kind = Literal;
    char32_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool matches(char32_t c) const
    {
        switch (kind) {
        case AnyOne:
            return true;
        case Literal:
            return ch == c;
        case Class: {
            bool inside = false;
            for (const auto &[low, high] : ranges)
                if (c >= low && c <= high) {
                    inside = true;
                    break;
                }
            // A negated class without ranges, "[!]", has inside false and so accepts any one
            // character.
            return inside != negate;
        }
        // match() deals with a run before it asks matches(), since a run may take no character or
        // many.
        case AnyRun:
            break;
        }
        return false;
    }
};

struct Pattern {
    std::vector<Token> tokens;
    bool valid = true;
};

std::u32string toFolded(const QString &text)
{
    std::u32string out;
    // Working in whole code points lets "_" stand for one character even where UTF-16 needs a
    // surrogate pair.
    const QList<uint> ucs4 = text.toUcs4();
    out.reserve(size_t(ucs4.size()));
    for (uint c : ucs4)
        out.push_back(fold(char32_t(c)));
    return out;
}

// Builds the tokens from left to right. An escape of 0 means there is none; otherwise it must be
// folded already, because it is compared with folded text. A class without its closing bracket
// makes the whole pattern invalid.
Pattern compile(const QString &source, char32_t escape)
{
    Pattern pattern;
    const std::u32string p = toFolded(source);
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Token token;
        const char32_t c = p[i];
        // The character after an escape is taken literally: with "!" as the escape, "5!%" is the
        // two literals 5 and %. An escape at the very end has nothing to protect and is read like
        // any other character.
        if (escape && c == escape && i + 1 < n) {
            token.ch = p[++i];
        } else if (c == U'%') {
            // Neighbouring runs mean the same as one, so "%%" gives a single token.
            if (!pattern.tokens.empty() && pattern.tokens.back().kind == Token::AnyRun)
                continue;
            token.kind = Token::AnyRun;
        } else if (c == U'_') {
            token.kind = Token::AnyOne;
        } else if (c == U'[') {
            size_t j = i + 1;
            token.kind = Token::Class;
            if (j < n && p[j] == U'!') {
                token.negate = true;
                ++j;
            }
            const size_t first = j;
            // The first "]" ends the class, so a class cannot contain that character, and an
            // escape has no special meaning between the brackets.
            while (j < n && p[j] != U']')
                ++j;
            if (j >= n) {
                pattern.valid = false;
                return pattern;
            }
            for (size_t k = first; k < j; ++k) {
                // A range needs a character on both sides of the hyphen. "[a-c]" gives the range a
                // to c, while in "[a-]" the hyphen is a member like the a.
                if (k + 2 < j && p[k + 1] == U'-') {
                    token.ranges.emplace_back(p[k], p[k + 2]);
                    k += 2;
                } else {
                    token.ranges.emplace_back(p[k], p[k]);
                }
            }
            // Leaves i on the closing bracket; the loop's own step then moves past it.
            i = j;
            if (token.ranges.empty() && !token.negate)
                continue; // "[]" stands for nothing at all
        } else {
            token.ch = c;
        }
        pattern.tokens.push_back(std::move(token));
    }
    return pattern;
}

// Matches the whole text without recursion, remembering just the latest run. For "%ab" and "aab"
// the run first takes nothing, a matches, and b fails on the second a; the run then takes one
// character, and a and b match to the end.
bool match(const Pattern &pattern, const std::u32string &text)
{
    const std::vector<Token> &tokens = pattern.tokens;
    const size_t m = tokens.size();
    const size_t n = text.size();
    size_t p = 0;
    size_t t = 0;
    size_t starP = std::string::npos;
    size_t starT = 0;
    while (t < n) {
        if (p < m && tokens[p].kind == Token::AnyRun) {
            // The run begins by taking nothing; starT marks where the text after it was tried.
            starP = p++;
            starT = t;
        } else if (p < m && tokens[p].matches(text[t])) {
            ++p;
            ++t;
        } else if (starP != std::string::npos) {
            // On a mismatch the run takes one more character and the tokens after it start over.
            // Earlier runs need no second try, as the latest one can take up whatever they would
            // have.
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Once the text is used up, a remaining run can still match nothing; any other token left over
    // means no match.
    while (p < m && tokens[p].kind == Token::AnyRun)
        ++p;
    return p == m;
}

QString valueText(sqlite3_value *value)
{
    // The text is requested before its length, since that call may convert the value, and the
    // length is that of the converted bytes.
    const auto *data = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return data ? QString::fromUtf8(data, sqlite3_value_bytes(value)) : QString();
}

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which are gone when this function returns.
    sqlite3_result_text(context, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// The text of a value, folded as the patterns are, into a buffer that is
// reused from call to call: a search compares every text column of every
// row, so this runs millions of times and allocates nothing once the buffer
// has grown. Malformed UTF-8 reads as U+FFFD, as QString::fromUtf8 reads it.
void foldUtf8(const unsigned char *text, int bytes, std::u32string &out)
{
    out.clear();
    for (int i = 0; i < bytes;) {
        const unsigned char lead = text[i];
        if (lead < 0x80) {
            // Plain ASCII skips the decoding and gets the same result as fold().
            out.push_back(lead >= 'A' && lead <= 'Z' ? char32_t(lead + ('a' - 'A')) : char32_t(lead));
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        // least is the smallest code point that needs this many bytes; anything below it is an
        // overlong form and is refused. The bytes E4 B8 AD, for example, give 0x4E2D, well above
        // 0x800.
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, c = lead & 0x07, least = 0x10000;
        }
        int taken = 1;
        while (length > 0 && taken < length && i + taken < bytes && (text[i + taken] & 0xC0) == 0x80)
            c = (c << 6) | (text[i + taken++] & 0x3F);
        if (length == 0 || taken < length || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD);
            // At least the lead byte is consumed, so the loop always advances. After a sequence
            // cut short, reading goes on at the byte that broke it.
            i += taken;
            continue;
        }
        out.push_back(fold(c));
        i += length;
    }
}

struct CompiledLike {
    Pattern pattern;
    QByteArray escape; // the ESCAPE argument the pattern was compiled with
};

void deleteCompiled(void *compiled)
{
    delete static_cast<CompiledLike *>(compiled);
}

void likeFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // SQLite calls like(pattern, text[, escape]) for "text LIKE pattern".
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const auto *escapeText = argc == 3 ? sqlite3_value_text(argv[2]) : nullptr;
    const QByteArray escapeBytes =
        escapeText ? QByteArray::fromRawData(reinterpret_cast<const char *>(escapeText), sqlite3_value_bytes(argv[2]))
                   : QByteArray();
    // The compiled pattern is kept with the statement while the pattern
    // (and the escape) stay the same, as they do for a bound value.
    auto *compiled = static_cast<CompiledLike *>(sqlite3_get_auxdata(context, 0));
    std::optional<CompiledLike> local;
    // SQLite ties the kept pattern to argument 0 alone, so a change of the escape has to be
    // noticed here.
    if (!compiled || compiled->escape != escapeBytes) {
        char32_t escape = 0;
        if (argc == 3) {
            const QList<uint> e = valueText(argv[2]).toUcs4();
            // An empty or NULL escape fails here as well as one of several characters.
            if (e.size() != 1)
                return sqlite3_result_error(context, "ESCAPE expression must be a single character", -1);
            escape = fold(char32_t(e.first()));
        }
        const auto make = [&] {
            // escapeBytes merely points into SQLite's value, which does not outlast the call, so
            // the kept pattern gets a deep copy.
            return CompiledLike{compile(valueText(argv[0]), escape),
                                QByteArray(escapeBytes.constData(), escapeBytes.size())};
        };
        // From here SQLite owns the object and frees it through deleteCompiled(). If it keeps
        // nothing, the pattern is compiled again into local, which lives until this call ends.
        sqlite3_set_auxdata(context, 0, new CompiledLike(make()), deleteCompiled);
        // set_auxdata frees the pattern at once when it cannot keep it.
        compiled = static_cast<CompiledLike *>(sqlite3_get_auxdata(context, 0));
        if (!compiled)
            compiled = &local.emplace(make());
    }
    // An invalid pattern is kept too, so it reports the error without being compiled again.
    if (!compiled->pattern.valid)
        return sqlite3_result_error(context, "Invalid pattern string", -1);
    // One buffer per thread, as connections on different threads may be matching at the same time.
    thread_local std::u32string text;
    foldUtf8(sqlite3_value_text(argv[1]), sqlite3_value_bytes(argv[1]), text);
    sqlite3_result_int(context, match(compiled->pattern, text) ? 1 : 0);
}

// ---- dates -------------------------------------------------------------------

QDate argumentDate(sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL)
        return {};
    return ParseDbDate(valueText(value));
}

// Part 0 is the year, 1 the month and 2 the day. NULL, or a text that gives no valid date, results
// in NULL.
template<int Part>
void datePart(sqlite3_context *context, int, sqlite3_value **argv)
{
    const QDate date = argumentDate(argv[0]);
    if (!date.isValid())
        return sqlite3_result_null(context);
    sqlite3_result_int(context, Part == 0 ? date.year() : Part == 1 ? date.month() : date.day());
}

// The clock is looked up at each call, so one set after the connection was opened takes effect at
// once.
const Clock &clockOf(sqlite3_context *context)
{
    const auto *owner = static_cast<const Database *>(sqlite3_user_data(context));
    return owner ? owner->clock() : Clock::system();
}

void dateFunction(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, DbDateText(clockOf(context).now().date()));
}

void nowFunction(sqlite3_context *context, int, sqlite3_value **)
{
    resultText(context, DbDateTimeText(clockOf(context).now()));
}

// ---- text --------------------------------------------------------------------

void leftFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const int count = sqlite3_value_int(argv[1]);
    if (count < 0)
        return sqlite3_result_error(context, "Invalid procedure call", -1);
    resultText(context, valueText(argv[0]).left(count));
}

void rightFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const int count = sqlite3_value_int(argv[1]);
    if (count < 0)
        return sqlite3_result_error(context, "Invalid procedure call", -1);
    resultText(context, valueText(argv[0]).right(count));
}

void midFunction(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const int start = sqlite3_value_int(argv[1]);
    // Without a third argument the count is -1, which mid() takes as "to the end".
    const int count = argc > 2 ? sqlite3_value_int(argv[2]) : -1;
    if (start < 1 || (argc > 2 && count < 0))
        return sqlite3_result_error(context, "Invalid procedure call", -1);
    // Positions count from 1 here and from 0 in QString: Mid('abcde', 2, 3) becomes mid(1, 3),
    // "bcd".
    resultText(context, valueText(argv[0]).mid(start - 1, count));
}

void lenFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    // Counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts two.
    sqlite3_result_int(context, int(valueText(argv[0]).size()));
}

void ucaseFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, valueText(argv[0]).toUpper());
}

void lcaseFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    resultText(context, valueText(argv[0]).toLower());
}

// NULL is false, numbers are true unless zero, and a text is true when it reads "true" or is a
// nonzero number: " -1 " is true, "yes" is not.
bool isTrue(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
        return false;
    case SQLITE_INTEGER:
        return sqlite3_value_int64(value) != 0;
    case SQLITE_FLOAT:
        return sqlite3_value_double(value) != 0.0;
    default: {
        const QString text = valueText(value).trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && number != 0.0;
    }
    }
}

void iifFunction(sqlite3_context *context, int, sqlite3_value **argv)
{
    // Both branches have been evaluated before this call; only the choice between them is made
    // here.
    sqlite3_result_value(context, isTrue(argv[0]) ? argv[1] : argv[2]);
}

struct FunctionDef {
    const char *name;
    int args;
    // Tells the engine that equal arguments give equal results, so it may reuse one. The clock
    // functions must not claim that.
    bool deterministic;
    void (*function)(sqlite3_context *, int, sqlite3_value **);
};

// SQLite picks a function by name and argument count, so each count has a row of its own. The two
// "like" rows replace the engine's LIKE operator without and with ESCAPE.
const FunctionDef kFunctions[] = {
    {"like", 2, true, likeFunction}, {"like", 3, true, likeFunction},   {"month", 1, true, datePart<1>},
    {"day", 1, true, datePart<2>},   {"year", 1, true, datePart<0>},    {"date", 0, false, dateFunction},
    {"now", 0, false, nowFunction},  {"left", 2, true, leftFunction},   {"right", 2, true, rightFunction},
    {"mid", 2, true, midFunction},   {"mid", 3, true, midFunction},     {"len", 1, true, lenFunction},
    {"iif", 3, true, iifFunction},   {"ucase", 1, true, ucaseFunction}, {"lcase", 1, true, lcaseFunction},
};

} // namespace

void RegisterJetFunctions(sqlite3 *db, const Database *owner)
{
    for (const FunctionDef &def : kFunctions) {
        const int flags = SQLITE_UTF8 | (def.deterministic ? SQLITE_DETERMINISTIC : 0);
        // The owner is stored as a bare pointer and read by clockOf(), so it must outlive the
        // connection; null selects the system clock.
        sqlite3_create_function_v2(db, def.name, def.args, flags, const_cast<Database *>(owner), def.function, nullptr,
                                   nullptr, nullptr);
    }
}

// The same matching outside a query. An invalid pattern matches nothing, and valid tells that
// apart from a plain mismatch.
bool JetLikeMatch(const QString &pattern, const QString &text, QChar escape, bool *valid)
{
    const Pattern compiled = compile(pattern, escape.isNull() ? 0 : fold(escape.unicode()));
    if (valid)
        *valid = compiled.valid;
    return compiled.valid && match(compiled, toFolded(text));
}

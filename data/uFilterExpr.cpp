/*
 * Compiles a filter text into a tree of TFilterExpr nodes that test one row of QVariant values.
 * Tokenize splits the text into literals, identifiers, operators and brackets. TParser then parses
 * the tokens by recursive descent: OR binds loosest, then AND, then NOT, and each field name
 * becomes a column index through the caller's resolver. Matches walks the resulting TComparison,
 * TTruth, TNot and TJunction nodes for each row, with a case-insensitivity flag. LikeMatch
 * provides the % and _ wildcard test used by LIKE.
 */
#include "uFilterExpr.h"
#include "uDataSet.h"
#include "uExceptions.h"

#include <vector>

namespace {

// ---- values -------------------------------------------------------------------------------

class TOperand {
public:
    virtual ~TOperand() = default;
    virtual QVariant Value(const QVariantList& row) const = 0;
};

class TConstant : public TOperand {
public:
    explicit TConstant(QVariant v) : FValue(std::move(v)) {}
    QVariant Value(const QVariantList&) const override { return FValue; }
private:
    QVariant FValue;
};

class TFieldRef : public TOperand {
public:
    explicit TFieldRef(int index) : FIndex(index) {}
    // row.value gives an invalid QVariant for an index past the end of the row, so a short row
    // reads that field as NULL.
    QVariant Value(const QVariantList& row) const override { return row.value(FIndex); }
private:
    int FIndex;
};

// ---- boolean nodes ------------------------------------------------------------------------

enum class TCompareOp { Eq, Ne, Lt, Le, Gt, Ge, Like, NotLike, IsNull, IsNotNull };

class TComparison : public TFilterExpr {
public:
    TComparison(std::unique_ptr<TOperand> l, TCompareOp op, std::unique_ptr<TOperand> r)
        : FLeft(std::move(l)), FOp(op), FRight(std::move(r)) {}

    bool Matches(const QVariantList& row, bool ci) const override
    {
        const QVariant a = FLeft->Value(row);
        // IS NULL and IS NOT NULL look only at the left value; FRight is null for them.
        if (FOp == TCompareOp::IsNull) return a.isNull();
        if (FOp == TCompareOp::IsNotNull) return !a.isNull();
        const QVariant b = FRight->Value(row);
        // Any other test with a NULL side is false, so NOT (x = 1) matches a row where x is NULL.
        if (a.isNull() || b.isNull()) return false;
        switch (FOp) {
        case TCompareOp::Like: return LikeMatch(a.toString(), b.toString(), ci);
        case TCompareOp::NotLike: return !LikeMatch(a.toString(), b.toString(), ci);
        default: break;
        }
        const int c = CompareValues(a, b, ci);
        switch (FOp) {
        case TCompareOp::Eq: return c == 0;
        case TCompareOp::Ne: return c != 0;
        case TCompareOp::Lt: return c < 0;
        case TCompareOp::Le: return c <= 0;
        case TCompareOp::Gt: return c > 0;
        case TCompareOp::Ge: return c >= 0;
        default: return false;
        }
    }

private:
    std::unique_ptr<TOperand> FLeft;
    TCompareOp FOp;
    std::unique_ptr<TOperand> FRight;
};

// A bare operand used as a condition: a field or constant that is true (True, non-zero).
class TTruth : public TFilterExpr {
public:
    explicit TTruth(std::unique_ptr<TOperand> o) : FOperand(std::move(o)) {}
    bool Matches(const QVariantList& row, bool) const override
    {
        const QVariant v = FOperand->Value(row);
        if (v.isNull()) return false;
        // A Bool is taken as it is. Anything else must read as a number and is true when non-zero,
        // so the text "2" matches and "yes" does not.
        if (v.typeId() == QMetaType::Bool) return v.toBool();
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok && d != 0;
    }
private:
    std::unique_ptr<TOperand> FOperand;
};

class TNot : public TFilterExpr {
public:
    explicit TNot(std::shared_ptr<TFilterExpr> e) : FExpr(std::move(e)) {}
    bool Matches(const QVariantList& row, bool ci) const override { return !FExpr->Matches(row, ci); }
private:
    std::shared_ptr<TFilterExpr> FExpr;
};

class TJunction : public TFilterExpr {
public:
    TJunction(bool isAnd, std::shared_ptr<TFilterExpr> l, std::shared_ptr<TFilterExpr> r)
        : FAnd(isAnd), FLeft(std::move(l)), FRight(std::move(r)) {}
    bool Matches(const QVariantList& row, bool ci) const override
    {
        // && and || skip the right side when the left side already decides the result.
        return FAnd ? (FLeft->Matches(row, ci) && FRight->Matches(row, ci))
                    : (FLeft->Matches(row, ci) || FRight->Matches(row, ci));
    }
private:
    bool FAnd;
    std::shared_ptr<TFilterExpr> FLeft, FRight;
};

// ---- tokens -------------------------------------------------------------------------------

enum class TTok { End, Ident, Text, Number, Date, Op, LParen, RParen };

struct TToken {
    TTok Kind = TTok::End;
    QString Text;     // identifier, operator or literal text
    QVariant Value;   // literal value
    int Pos = 0;      // 1-based position in the expression
};

[[noreturn]] void Fail(const QString& text, int pos, const QString& what)
{
    // The position is 1-based, as in TToken::Pos, and the message quotes the whole expression.
    throw EDatabaseError(QStringLiteral("Expresión de filtro no válida (posición %1): %2 en \"%3\"")
                             .arg(pos).arg(what, text));
}

std::vector<TToken> Tokenize(const QString& s)
{
    std::vector<TToken> out;
    int i = 0;
    const int n = static_cast<int>(s.size());
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        TToken t;
        t.Pos = i + 1;
        if (c == QLatin1Char('(')) { t.Kind = TTok::LParen; ++i; }
        else if (c == QLatin1Char(')')) { t.Kind = TTok::RParen; ++i; }
        else if (c == QLatin1Char('\'')) {
            QString text;
            ++i;
            for (;;) {
                if (i >= n) Fail(s, t.Pos, QStringLiteral("texto sin cerrar"));
                if (s[i] == QLatin1Char('\'')) {
                    // Two quotes inside a literal stand for one: 'O''Brien' gives O'Brien.
                    if (i + 1 < n && s[i + 1] == QLatin1Char('\'')) { text += QLatin1Char('\''); i += 2; continue; }
                    ++i;
                    break;
                }
                text += s[i++];
            }
            t.Kind = TTok::Text;
            t.Value = text;
        } else if (c == QLatin1Char('{')) {
            // A date literal takes the form {d yyyy-MM-dd}, with the d in either case. Any other
            // content between the braces, or a day that does not exist, fails.
            const int close = s.indexOf(QLatin1Char('}'), i);
            if (close < 0) Fail(s, t.Pos, QStringLiteral("fecha sin cerrar"));
            const QString inner = s.mid(i + 1, close - i - 1).trimmed();
            if (!inner.startsWith(QLatin1String("d "), Qt::CaseInsensitive))
                Fail(s, t.Pos, QStringLiteral("se esperaba {d aaaa-mm-dd}"));
            const QDate d = QDate::fromString(inner.mid(2).trimmed(), QStringLiteral("yyyy-MM-dd"));
            if (!d.isValid()) Fail(s, t.Pos, QStringLiteral("fecha no válida"));
            t.Kind = TTok::Date;
            t.Value = d;
            i = close + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit()) ||
                   (c == QLatin1Char('-') && i + 1 < n && (s[i + 1].isDigit() || s[i + 1] == QLatin1Char('.')))) {
            // A number starts with a digit, or with '.' or '-' directly before one, so "-5" and
            // ".5" are literals. Digits and dots then run on, and any text containing a dot parses
            // as a double, so "1.2.3" fails.
            int j = i + 1;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
            const QString num = s.mid(i, j - i);
            bool ok = false;
            if (num.contains(QLatin1Char('.'))) t.Value = num.toDouble(&ok);
            else t.Value = num.toLongLong(&ok);
            if (!ok) Fail(s, t.Pos, QStringLiteral("número no válido"));
            t.Kind = TTok::Number;
            i = j;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('.'))) ++j;
            // Names may contain dots, so a.b is one name for the resolver. AND, OR, NOT, LIKE and
            // IS are identifiers too; the parser tells them apart.
            t.Kind = TTok::Ident;
            t.Text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('[')) {   // [field name with blanks]
            const int close = s.indexOf(QLatin1Char(']'), i);
            if (close < 0) Fail(s, t.Pos, QStringLiteral("nombre de campo sin cerrar"));
            t.Kind = TTok::Ident;
            // The name between brackets is taken verbatim, spaces included, without trimming.
            t.Text = s.mid(i + 1, close - i - 1);
            i = close + 1;
        } else {
            static const QStringList ops = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                                            QStringLiteral("!="), QStringLiteral("="), QStringLiteral("<"),
                                            QStringLiteral(">")};
            bool found = false;
            // Two-character operators are tried first so that "<=" is not read as "<" followed by
            // "=". "!=" is stored as "<>", so the parser sees one spelling.
            for (const QString& op : ops) {
                if (s.mid(i, op.size()) == op) {
                    t.Kind = TTok::Op;
                    t.Text = op == QLatin1String("!=") ? QStringLiteral("<>") : op;
                    i += static_cast<int>(op.size());
                    found = true;
                    break;
                }
            }
            if (!found) Fail(s, t.Pos, QStringLiteral("carácter inesperado '%1'").arg(c));
        }
        out.push_back(t);
    }
    TToken end;
    // The End token sits one place past the text, so errors at the end point just beyond it; since
    // every parse stops at End, Peek never reads past the vector.
    end.Pos = n + 1;
    out.push_back(end);
    return out;
}

// ---- parser (recursive descent) -----------------------------------------------------------

class TParser {
public:
    TParser(const QString& text, const TFilterExpr::TFieldResolver& resolve)
        : FText(text), FTokens(Tokenize(text)), FResolve(resolve) {}

    std::shared_ptr<TFilterExpr> Parse()
    {
        auto e = ParseOr();
        // Tokens left over after a complete expression, such as a stray ')', are an error.
        if (Peek().Kind != TTok::End) Fail(FText, Peek().Pos, QStringLiteral("sobra texto"));
        return e;
    }

private:
    const TToken& Peek() const { return FTokens[FPos]; }
    const TToken& Take() { return FTokens[FPos++]; }
    bool IsKeyword(const TToken& t, const char* word) const
    {
        return t.Kind == TTok::Ident && t.Text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool AcceptKeyword(const char* word)
    {
        if (!IsKeyword(Peek(), word)) return false;
        ++FPos;
        return true;
    }

    // Parsing, matching and freeing an expression all recurse as deep as it nests; the limits
    // keep a hostile or runaway filter from exhausting the stack.
    static constexpr int MaxNesting = 100;       // brackets and NOT inside each other
    static constexpr int MaxConditions = 1000;   // conditions joined by AND / OR in one list

    // One more level inside the current one, for the scope of the object.
    class TLevel {
    public:
        // Each ParseNot call takes one level, so both NOT NOT x and every bracket count, since a
        // bracket leads back through ParseOr and ParseAnd into ParseNot. Level 101 fails.
        explicit TLevel(TParser& p) : FParser(p)
        {
            if (++FParser.FNesting > MaxNesting)
                Fail(FParser.FText, FParser.Peek().Pos,
                     QStringLiteral("demasiados niveles de paréntesis o NOT (más de %1)").arg(MaxNesting));
        }
        // Runs during unwinding too, so a Fail deeper down leaves the count balanced.
        ~TLevel() { --FParser.FNesting; }
        TLevel(const TLevel&) = delete;
        TLevel& operator=(const TLevel&) = delete;

    private:
        TParser& FParser;
    };

    void CountCondition(int& count) const
    {
        // count starts at 1 for the first condition, so the 1001st condition joined by one
        // operator fails. Each ParseOr or ParseAnd call keeps its own count.
        if (++count > MaxConditions)
            Fail(FText, Peek().Pos, QStringLiteral("demasiadas condiciones enlazadas (más de %1)").arg(MaxConditions));
    }

    std::shared_ptr<TFilterExpr> ParseOr()
    {
        int count = 1;
        auto left = ParseAnd();
        while (AcceptKeyword("OR")) {
            CountCondition(count);
            // Builds the tree left-deep: a OR b OR c becomes (a OR b) OR c.
            left = std::make_shared<TJunction>(false, left, ParseAnd());
        }
        return left;
    }

    std::shared_ptr<TFilterExpr> ParseAnd()
    {
        int count = 1;
        auto left = ParseNot();
        while (AcceptKeyword("AND")) {
            CountCondition(count);
            left = std::make_shared<TJunction>(true, left, ParseNot());
        }
        return left;
    }

    std::shared_ptr<TFilterExpr> ParseNot()
    {
        const TLevel level(*this);
        if (AcceptKeyword("NOT")) return std::make_shared<TNot>(ParseNot());
        return ParseCondition();
    }

    std::shared_ptr<TFilterExpr> ParseCondition()
    {
        if (Peek().Kind == TTok::LParen) {
            Take();
            auto inner = ParseOr();
            if (Peek().Kind != TTok::RParen) Fail(FText, Peek().Pos, QStringLiteral("falta ')'"));
            Take();
            return inner;
        }
        auto left = ParseOperand();
        const TToken& t = Peek();
        if (t.Kind == TTok::Op) {
            Take();
            static const std::map<QString, TCompareOp> ops = {
                {QStringLiteral("="), TCompareOp::Eq},  {QStringLiteral("<>"), TCompareOp::Ne},
                {QStringLiteral("<"), TCompareOp::Lt},  {QStringLiteral("<="), TCompareOp::Le},
                {QStringLiteral(">"), TCompareOp::Gt},  {QStringLiteral(">="), TCompareOp::Ge}};
            // ops.at always finds the text: Tokenize only produces these six operator texts, with
            // != already turned into <>.
            return std::make_shared<TComparison>(std::move(left), ops.at(t.Text), ParseOperand());
        }
        if (AcceptKeyword("LIKE"))
            return std::make_shared<TComparison>(std::move(left), TCompareOp::Like, ParseOperand());
        // IsKeyword fails on End first, so FPos + 1 is read only when another token follows this
        // one.
        if (IsKeyword(t, "NOT") && IsKeyword(FTokens[FPos + 1], "LIKE")) {
            FPos += 2;
            return std::make_shared<TComparison>(std::move(left), TCompareOp::NotLike, ParseOperand());
        }
        if (AcceptKeyword("IS")) {
            const bool negated = AcceptKeyword("NOT");
            if (!AcceptKeyword("NULL")) Fail(FText, Peek().Pos, QStringLiteral("se esperaba NULL"));
            return std::make_shared<TComparison>(std::move(left), negated ? TCompareOp::IsNotNull : TCompareOp::IsNull,
                                                 nullptr);
        }
        // A lone operand becomes a truth test, as in "Active" or "1".
        return std::make_shared<TTruth>(std::move(left));
    }

    std::unique_ptr<TOperand> ParseOperand()
    {
        const TToken& t = Take();
        switch (t.Kind) {
        case TTok::Text:
        case TTok::Number:
        case TTok::Date:
            return std::make_unique<TConstant>(t.Value);
        case TTok::Ident: {
            // Checked before the resolver, so these words always read as constants.
            if (t.Text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return std::make_unique<TConstant>(true);
            if (t.Text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return std::make_unique<TConstant>(false);
            if (t.Text.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return std::make_unique<TConstant>(QVariant());
            // A keyword where a value should be, as in "x = AND", is an error.
            static const char* reserved[] = {"AND", "OR", "NOT", "LIKE", "IS"};
            for (const char* r : reserved)
                if (IsKeyword(t, r)) Fail(FText, t.Pos, QStringLiteral("se esperaba un valor y se encontró %1").arg(t.Text));
            // The resolver returns a negative index for a name it does not know.
            const int index = FResolve(t.Text);
            if (index < 0) Fail(FText, t.Pos, QStringLiteral("campo desconocido '%1'").arg(t.Text));
            return std::make_unique<TFieldRef>(index);
        }
        case TTok::End:
            Fail(FText, t.Pos, QStringLiteral("la expresión termina antes de tiempo"));
        default:
            Fail(FText, t.Pos, QStringLiteral("se esperaba un valor"));
        }
    }

    // Held by reference; the parser lives only inside TFilterExpr::Parse, while the text and the
    // resolver are alive.
    const QString& FText;
    std::vector<TToken> FTokens;
    const TFilterExpr::TFieldResolver& FResolve;
    size_t FPos = 0;
    int FNesting = 0;
};

}  // namespace

std::shared_ptr<TFilterExpr> TFilterExpr::Parse(const QString& text, const TFieldResolver& resolve)
{
    return TParser(text, resolve).Parse();
}

bool LikeMatch(const QString& text, const QString& pattern, bool caseInsensitive)
{
    // Iterative wildcard match with backtracking on the last %.
    const auto cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // star is the pattern index of the last % seen and mark the text index it was tried at; on a
    // mismatch the % takes one more character. For "abc" with "a%c": a matches, % records star 1
    // and mark 1, c fails against b, mark moves to 2, and c matches c.
    qsizetype t = 0, p = 0, star = -1, mark = 0;
    while (t < text.size()) {
        // A % first matches nothing; only later mismatches make it swallow characters.
        if (p < pattern.size() && pattern[p] == QLatin1Char('%')) { star = p++; mark = t; continue; }
        if (p < pattern.size() &&
            (pattern[p] == QLatin1Char('_') || QString::compare(QString(pattern[p]), QString(text[t]), cs) == 0)) {
            ++p; ++t; continue;
        }
        if (star < 0) return false;
        p = star + 1;
        t = ++mark;
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('%')) ++p;
    return p == pattern.size();
}

/*
 * Implements the dataset declared alongside it: a shared value comparison, field readers that
 * convert the current row's values, and the TDataSet cursor machinery that TMemTable builds on.
 * Rows live in FRecords in the order they were added, each with a growing id that serves as its
 * bookmark. FView lists the indices of the rows that pass the filter, sorted by the index fields,
 * and FCurrent is a position in FView. Edit and Append work on FEditBuffer; Post writes it back
 * and moves only that row in the view. Every change reaches views through Notify, which
 * DisableControls silences.
 */
#include "uDataSet.h"
#include "uExceptions.h"
#include "uFilterExpr.h"

#include <algorithm>

// ---- value comparison ---------------------------------------------------------------------

namespace {

// Bool and the char types count as numbers, so true and 1 compare equal.
bool IsNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Bool: case QMetaType::Long:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsTemporal(const QVariant& v)
{
    return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
}

// A date becomes midnight of that day; text is tried first as an ISO date-time, then as an ISO
// date alone, and is an invalid QDateTime when neither parses.
QDateTime AsMoment(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate) return v.toDate().startOfDay();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) dt = QDate::fromString(s, Qt::ISODate).startOfDay();
    return dt;
}

template <typename T>
int Sign(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }

}  // namespace

// NULL sorts before any value and two NULLs are equal. When either side is numeric and both
// convert, integers compare as qint64, so large values keep precision; a Double on either side
// compares as doubles. For example, 3 against "10" gives Sign(3, 10) = -1, where comparing text
// would put "3" after "10". Failing these and the date case, the text forms decide.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull()) return a.isNull() ? (b.isNull() ? 0 : -1) : 1;
    if (IsNumeric(a) || IsNumeric(b)) {
        bool okA = false, okB = false;
        const double da = a.toDouble(&okA), db = b.toDouble(&okB);
        if (okA && okB) {
            if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double)
                return Sign(a.toLongLong(), b.toLongLong());
            return Sign(da, db);
        }
    }
    if (IsTemporal(a) || IsTemporal(b)) {
        const QDateTime ma = AsMoment(a), mb = AsMoment(b);
        if (ma.isValid() && mb.isValid()) return Sign(ma, mb);
    }
    const int c = QString::compare(a.toString(), b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    // QString::compare may return any magnitude; callers get only -1, 0 or 1.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- TField -------------------------------------------------------------------------------

QVariant TField::Value() const { return FOwner->CurrentValue(FIndex); }
bool TField::IsNull() const { return Value().isNull(); }

// A NULL reads as 0. A Double such as 2.9 truncates to 2, but text must be a whole number.
qint64 TField::AsLargeInt() const
{
    const QVariant v = Value();
    if (v.isNull()) return 0;
    bool ok = false;
    qint64 r = v.toLongLong(&ok);
    if (!ok) {
        const double d = v.toDouble(&ok);
        if (ok && v.typeId() != QMetaType::QString) r = static_cast<qint64>(d);
        else if (ok) ok = false;   // "1.5" is no integer text
    }
    if (!ok) throw EConvertError(QStringLiteral("'%1' no es un valor entero válido para el campo %2").arg(v.toString(), FieldName()));
    return r;
}

int TField::AsInteger() const { return static_cast<int>(AsLargeInt()); }

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (v.isNull()) return 0.0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok) throw EConvertError(QStringLiteral("'%1' no es un número válido para el campo %2").arg(v.toString(), FieldName()));
    return d;
}

QString TField::AsString() const { return ValueAsString(Value()); }

// The formats are fixed rather than taken from the locale, so the text is the same on every
// machine. Doubles keep 15 significant digits, so 0.1 gives "0.1" and not its binary tail.
QString ValueAsString(const QVariant& v)
{
    if (v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

// Text "true" or "false" in any case is read as such; anything else goes through AsFloat, so "0"
// is false, "2" is true and "yes" raises EConvertError.
bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    }
    return AsFloat() != 0.0;
}

QDate TField::AsDate() const { return AsDateTime().date(); }

// Text is parsed as an ISO time; a value holding only a date has no time to give and raises.
QTime TField::AsTime() const
{
    const QVariant v = Value();
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QTime) return v.toTime();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
    const QTime t = QTime::fromString(v.toString(), Qt::ISODate);
    if (!t.isValid()) throw EConvertError(QStringLiteral("'%1' no es una hora válida para el campo %2").arg(v.toString(), FieldName()));
    return t;
}

// Goes through AsMoment, so a date reads as midnight; AsDate uses this, so its text must be an ISO
// date or date-time.
QDateTime TField::AsDateTime() const
{
    const QVariant v = Value();
    if (v.isNull()) return {};
    const QDateTime dt = AsMoment(v);
    if (!dt.isValid()) throw EConvertError(QStringLiteral("'%1' no es una fecha válida para el campo %2").arg(v.toString(), FieldName()));
    return dt;
}

void TField::SetValue(const QVariant& value) { FOwner->SetCurrentValue(FIndex, value); }

// ---- TDataSet -----------------------------------------------------------------------------

TDataSet::TDataSet() = default;
TDataSet::~TDataSet()
{
    // Views and data sources may outlive the dataset (a screen's member table goes before the
    // screen's widgets): they are told, so none of them touches it afterwards.
    const auto listeners = std::move(FListeners);
    // A moved-from map is valid but its contents are unspecified; clearing it makes sure a
    // RemoveListener from inside a callback finds nothing.
    FListeners.clear();
    for (const auto& [id, l] : listeners) l(TDataChange::Destroyed);
}

void TDataSet::Open()
{
    if (!Active()) Activate();
}

// The field definitions, filter text and order stay, so a later Open binds them again.
void TDataSet::Close()
{
    if (!Active()) return;
    FState = TDataSetState::Inactive;
    FRecords.clear();
    FView.clear();
    FCurrent = -1;
    FBof = FEof = true;
    FEditBuffer.clear();
    FScrollPending = false;
    FModified = false;
    Notify(TDataChange::DataSetChanged);
}

void TDataSet::RequireActive() const
{
    if (!Active()) throw EDatabaseError(QStringLiteral("%1: el conjunto de datos está cerrado").arg(Name));
}

// Moving or deleting while a row is being edited would leave FEditBuffer belonging to a row the
// cursor has left.
void TDataSet::RequireBrowse(const char* operation) const
{
    RequireActive();
    if (FState != TDataSetState::Browse)
        throw EDatabaseError(QStringLiteral("%1: %2 no es posible mientras se edita un registro")
                                 .arg(Name, QString::fromLatin1(operation)));
}

// Keys are lower-cased names; of two names that differ only by case, emplace keeps the first.
// Nothing is rebound here: Activate parses the filter and order again from their stored text.
void TDataSet::SetFieldDefs(const std::vector<TFieldDef>& defs)
{
    FFields.clear();
    FFieldIndex.clear();
    for (const TFieldDef& d : defs) {
        const int i = static_cast<int>(FFields.size());
        FFields.push_back(std::make_unique<TField>(this, i, d));
        FFieldIndex.emplace(d.Name.toLower(), i);
    }
    // A filter or order that names fields is bound again to the new columns.
    FFilterExpr.reset();
    FOrder.clear();
}

// Each row is padded with NULLs or cut to FieldCount, so field indices are always in range. Ids
// keep growing from FNextId, which keeps FRecords sorted by id.
void TDataSet::SetRows(std::vector<QVariantList> rows)
{
    FRecords.clear();
    FRecords.reserve(rows.size());
    for (auto& r : rows) {
        r.resize(FieldCount());
        FRecords.push_back({FNextId++, std::move(r)});
    }
}

// The values are moved out before Close clears the records, so Close frees only empty lists.
std::vector<QVariantList> TDataSet::CloseTakingRows()
{
    std::vector<QVariantList> rows;
    if (!Active()) return rows;
    rows.reserve(FRecords.size());
    for (TRecord& r : FRecords) rows.push_back(std::move(r.Values));
    Close();
    return rows;
}

// FNextId is not reset, so a bookmark taken before never matches a row added afterwards.
void TDataSet::ClearRows()
{
    FRecords.clear();
    FView.clear();
    FCurrent = -1;
    FBof = FEof = true;
}

// The state becomes Browse first, since SetIndexFieldNames parses only while the dataset is
// active; a filter that fails to parse puts it back to Inactive before the error propagates.
void TDataSet::Activate()
{
    FState = TDataSetState::Browse;
    // Bind the filter and order to the columns this opening has.
    if (!FFilterText.trimmed().isEmpty() && !FFilterExpr) {
        try {
            FFilterExpr = TFilterExpr::Parse(FFilterText, [this](const QString& n) { auto f = FindField(n); return f ? f->Index() : -1; });
        } catch (...) {
            FState = TDataSetState::Inactive;
            throw;
        }
    }
    if (!FIndexFieldNames.isEmpty() && FOrder.empty()) {
        // Clearing the text first makes SetIndexFieldNames parse it; an unknown field name raises
        // and leaves the text empty.
        const QString fields = FIndexFieldNames;
        FIndexFieldNames.clear();
        SetIndexFieldNames(fields);
    }
    // Views hear DataSetChanged before AfterOpen runs, and the scroll event comes last, with the
    // cursor on the first row.
    RebuildView(InvalidBookmark);
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    Notify(TDataChange::DataSetChanged);
    if (AfterOpen) AfterOpen(*this);
    Moved();
}

TField& TDataSet::Fields(int i) const
{
    if (i < 0 || i >= FieldCount()) throw EDatabaseError(QStringLiteral("%1: índice de campo fuera de rango: %2").arg(Name).arg(i));
    return *FFields[i];
}

// The exact name is looked up first, then its lower-case form.
TField* TDataSet::FindField(const QString& name) const
{
    // Names are mostly written as defined (lower case): look them up before folding the case.
    auto it = FFieldIndex.find(name);
    if (it != FFieldIndex.end()) return FFields[it->second].get();
    it = FFieldIndex.find(name.toLower());
    return it == FFieldIndex.end() ? nullptr : FFields[it->second].get();
}

TField& TDataSet::FieldByName(const QString& name) const
{
    TField* f = FindField(name);
    if (!f) throw EDatabaseError(QStringLiteral("%1: campo '%2' no encontrado").arg(Name, name));
    return *f;
}

QStringList TDataSet::FieldNames() const
{
    QStringList names;
    for (const auto& f : FFields) names << f->FieldName();
    return names;
}

const TDataSet::TRecord* TDataSet::CurrentRecord() const
{
    if (FCurrent < 0 || FCurrent >= static_cast<int>(FView.size())) return nullptr;
    return &FRecords[FView[FCurrent]];
}

// While editing or inserting, the buffer is read, so unposted values are seen; QVariantList::value
// gives a null QVariant for an index out of range.
QVariant TDataSet::CurrentValue(int field) const
{
    RequireActive();
    if (FState == TDataSetState::Edit || FState == TDataSetState::Insert) return FEditBuffer.value(field);
    const TRecord* r = CurrentRecord();
    return r ? r->Values.value(field) : QVariant();
}

void TDataSet::SetCurrentValue(int field, const QVariant& value)
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert)
        throw EDatabaseError(QStringLiteral("%1: el conjunto de datos no está en edición ni inserción").arg(Name));
    FEditBuffer[field] = value;
    // StateChanged goes out only on the first write after Edit or Append.
    if (!FModified) {
        FModified = true;
        Notify(TDataChange::StateChanged);
    }
}

// The row is a position in the view; anything out of range gives NULL rather than raising.
QVariant TDataSet::ValueAt(int row, int field) const
{
    if (row < 0 || row >= static_cast<int>(FView.size()) || field < 0 || field >= FieldCount()) return {};
    return FRecords[FView[row]].Values.value(field);
}

void TDataSet::Moved()
{
    // The scroll has now been delivered, so EnableControls must not send it again.
    FScrollPending = false;
    Notify(TDataChange::Scrolled);
    if (AfterScroll) AfterScroll(*this);
}

void TDataSet::First()
{
    RequireBrowse("First");
    FCurrent = FView.empty() ? -1 : 0;
    FBof = true;
    FEof = FView.empty();
    Moved();
}

// With no rows the cursor becomes -1 and both Bof and Eof are true.
void TDataSet::Last()
{
    RequireBrowse("Last");
    FCurrent = static_cast<int>(FView.size()) - 1;
    FEof = true;
    FBof = FView.empty();
    Moved();
}

// The target is clamped to the visible rows and the distance actually moved is returned. With five
// rows, the cursor at 2 and a distance of 10, the target 12 becomes 4, Eof is set and 2 is
// returned. A distance of 0 clears Bof and Eof without a scroll event.
int TDataSet::MoveBy(int distance)
{
    RequireBrowse("MoveBy");
    const int count = static_cast<int>(FView.size());
    FBof = FEof = false;
    if (count == 0) {
        FBof = FEof = true;
        return 0;
    }
    int target = FCurrent + distance;
    if (target >= count) { target = count - 1; FEof = true; }
    if (target < 0) { target = 0; FBof = true; }
    const int moved = target - FCurrent;
    FCurrent = target;
    if (moved != 0) Moved();
    return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// RecNo is 1-based; numbers outside 1..RecordCount are ignored and the cursor stays.
void TDataSet::SetRecNo(int recNo)
{
    RequireBrowse("RecNo");
    if (recNo < 1 || recNo > RecordCount()) return;
    MoveBy(recNo - 1 - FCurrent);
}

// NULL matches only NULL, and other values match when CompareValues finds them equal. The scan
// runs over the view from its first row and the first match wins; when nothing matches the cursor
// stays and no event fires.
bool TDataSet::Locate(const QString& fieldName, const QVariant& value, bool caseInsensitive)
{
    RequireBrowse("Locate");
    const int f = FieldByName(fieldName).Index();
    for (int i = 0; i < static_cast<int>(FView.size()); ++i) {
        const QVariant& v = FRecords[FView[i]].Values.at(f);
        if (v.isNull() == value.isNull() && (v.isNull() || CompareValues(v, value, caseInsensitive) == 0)) {
            FCurrent = i;
            FBof = FEof = false;
            Moved();
            return true;
        }
    }
    return false;
}

TBookmark TDataSet::GetBookmark() const
{
    const TRecord* r = Active() ? CurrentRecord() : nullptr;
    return r ? r->Id : InvalidBookmark;
}

// Post only appends with a larger id, and Delete only erases, so the binary search stays valid.
int TDataSet::RecordIndexOf(TBookmark bm) const
{
    // Ids grow with every row added, so the records are sorted by id.
    const auto it = std::lower_bound(FRecords.begin(), FRecords.end(), bm,
                                     [](const TRecord& r, TBookmark id) { return r.Id < id; });
    return it != FRecords.end() && it->Id == bm ? static_cast<int>(it - FRecords.begin()) : -1;
}

int TDataSet::ViewIndexOf(TBookmark bm) const
{
    const int record = RecordIndexOf(bm);
    if (record < 0) return -1;
    // With no index order FView stays in ascending record order, since RebuildView adds rows in
    // order and PlaceInView inserts them by lower_bound.
    const int at = ViewPositionFor(record);
    if (at < static_cast<int>(FView.size()) && FView[at] == record) return at;
    // Values that do not order consistently (mixed types in a column) defeat the binary search.
    for (int i = 0; i < static_cast<int>(FView.size()); ++i)
        if (FView[i] == record) return i;
    return -1;
}

bool TDataSet::BookmarkValid(TBookmark bm) const
{
    return Active() && bm != InvalidBookmark && ViewIndexOf(bm) >= 0;
}

void TDataSet::GotoBookmark(TBookmark bm)
{
    RequireBrowse("GotoBookmark");
    const int i = ViewIndexOf(bm);
    if (i < 0) throw EDatabaseError(QStringLiteral("%1: registro no encontrado").arg(Name));
    FCurrent = i;
    FBof = FEof = false;
    Moved();
}

// ---- editing ------------------------------------------------------------------------------

void TDataSet::Append()
{
    // The new row is a buffer of NULLs and enters FRecords only at Post, so Cancel has nothing to
    // undo; the cursor does not move.
    RequireBrowse("Append");
    FEditBuffer = QVariantList(FieldCount());
    FState = TDataSetState::Insert;
    FModified = false;
    Notify(TDataChange::RecordChanged);
}

// Calling it while already editing or inserting changes nothing, so any values already written are
// kept.
void TDataSet::Edit()
{
    RequireActive();
    if (FState != TDataSetState::Browse) return;
    const TRecord* r = CurrentRecord();
    if (!r) throw EDatabaseError(QStringLiteral("%1: no hay registro actual que editar").arg(Name));
    FEditBuffer = r->Values;
    FState = TDataSetState::Edit;
    FModified = false;
    Notify(TDataChange::StateChanged);
}

// Insert appends a record with the next id; Edit writes the buffer back over the same record,
// which keeps its id and bookmark.
void TDataSet::Post()
{
    RequireActive();
    if (FState != TDataSetState::Insert && FState != TDataSetState::Edit) return;
    const bool inserted = FState == TDataSetState::Insert;
    if (inserted) {
        FRecords.push_back({FNextId++, std::move(FEditBuffer)});
    } else {
        FRecords[FView[FCurrent]].Values = std::move(FEditBuffer);
    }
    FState = TDataSetState::Browse;
    FModified = false;
    FEditBuffer.clear();
    // Only the posted row moves in the view; the others keep their places.
    if (inserted) {
        PlaceInView(static_cast<int>(FRecords.size()) - 1);
    } else if (StaysInPlace(FCurrent)) {
        FBof = FCurrent <= 0;
        FEof = FView.empty();
    } else {
        // Otherwise it leaves the view and is placed again; one the filter now rejects leaves the
        // cursor on the first row.
        const int record = FView[FCurrent];
        FView.erase(FView.begin() + FCurrent);
        PlaceInView(record);
    }
    Notify(TDataChange::DataSetChanged);
    if (AfterPost) AfterPost(*this);
    // After an insert the cursor sits on the new row, so a scroll event follows.
    if (inserted) {
        if (FDisableCount > 0) FScrollPending = true;   // a bulk fill: once, when controls come back
        else Moved();
    }
}

void TDataSet::Cancel()
{
    if (FState != TDataSetState::Edit && FState != TDataSetState::Insert) return;
    FState = TDataSetState::Browse;
    FModified = false;
    FEditBuffer.clear();
    Notify(TDataChange::RecordChanged);
}

// Erasing from FRecords shifts every later record down by one, so view entries above it are
// decremented. For example, the view [4, 1, 3] with record 1 deleted becomes [4, 3] and then [3,
// 2]. The cursor keeps its position, clamped to the new last row.
void TDataSet::Delete()
{
    RequireBrowse("Delete");
    const TRecord* r = CurrentRecord();
    if (!r) throw EDatabaseError(QStringLiteral("%1: no hay registro actual que borrar").arg(Name));
    const int recordIndex = FView[FCurrent];
    FRecords.erase(FRecords.begin() + recordIndex);
    const int keep = FCurrent;
    FView.erase(FView.begin() + FCurrent);
    for (int& v : FView)
        if (v > recordIndex) --v;
    FCurrent = FView.empty() ? -1 : std::min(keep, static_cast<int>(FView.size()) - 1);
    FBof = FCurrent <= 0;
    FEof = FView.empty();
    Notify(TDataChange::DataSetChanged);
    Moved();
}

// Extra values are ignored and missing ones stay NULL.
void TDataSet::AppendRecord(const QVariantList& values)
{
    Append();
    for (int i = 0; i < FieldCount() && i < values.size(); ++i) FEditBuffer[i] = values[i];
    Post();
}

// ---- filter and order ---------------------------------------------------------------------

bool TDataSet::Accepts(const TRecord& r) const
{
    return !FFiltered || !FFilterExpr || FFilterExpr->Matches(r.Values, FCaseInsensitive);
}

// Index order always compares text without regard to case, whatever the filter setting. Ties fall
// back to the record index, so no two rows are equal and sorting is deterministic.
bool TDataSet::ViewLess(int a, int b) const
{
    for (const auto& [field, descending] : FOrder) {
        const int c = CompareValues(FRecords[a].Values.at(field), FRecords[b].Values.at(field), true);
        if (c != 0) return descending ? c > 0 : c < 0;
    }
    return a < b;   // equal keys keep the table order
}

int TDataSet::ViewPositionFor(int record) const
{
    const auto it = FOrder.empty() ? std::lower_bound(FView.begin(), FView.end(), record)
                                   : std::lower_bound(FView.begin(), FView.end(), record,
                                                      [this](int a, int b) { return ViewLess(a, b); });
    return static_cast<int>(it - FView.begin());
}

// Because ViewLess never finds two rows equal, the strict checks on both neighbours are exact.
bool TDataSet::StaysInPlace(int at) const
{
    const int record = FView[at];
    if (!Accepts(FRecords[record])) return false;
    if (FOrder.empty()) return true;
    const int last = static_cast<int>(FView.size()) - 1;
    return (at == 0 || ViewLess(FView[at - 1], record)) && (at == last || ViewLess(record, FView[at + 1]));
}

// An accepted row is inserted at its sorted place and becomes current; a rejected one leaves the
// cursor on the first visible row.
void TDataSet::PlaceInView(int record)
{
    if (Accepts(FRecords[record])) {
        const int at = ViewPositionFor(record);
        FView.insert(FView.begin() + at, record);
        FCurrent = at;
    } else {
        FCurrent = FView.empty() ? -1 : 0;
    }
    FBof = FCurrent <= 0;
    FEof = FView.empty();
}

// With no row to keep, or one no longer visible, the cursor goes to the first row, or to -1 when
// the view is empty.
void TDataSet::RebuildView(TBookmark keep)
{
    FView.clear();
    for (int i = 0; i < static_cast<int>(FRecords.size()); ++i)
        if (Accepts(FRecords[i])) FView.push_back(i);
    if (!FOrder.empty()) std::sort(FView.begin(), FView.end(), [this](int a, int b) { return ViewLess(a, b); });
    const int at = keep == InvalidBookmark ? -1 : ViewIndexOf(keep);
    FCurrent = at >= 0 ? at : (FView.empty() ? -1 : 0);
    FBof = FCurrent <= 0;
    FEof = FView.empty();
}

// The expression is parsed before anything is stored, so a malformed one raises and leaves the
// text and the bound filter as they were. While closed, only the text is kept and Activate parses
// it.
void TDataSet::SetFilter(const QString& expression)
{
    std::shared_ptr<TFilterExpr> parsed;
    if (Active() && !expression.trimmed().isEmpty())
        parsed = TFilterExpr::Parse(expression, [this](const QString& n) { auto f = FindField(n); return f ? f->Index() : -1; });
    FFilterText = expression;
    FFilterExpr = parsed;
    if (Active() && FFiltered) {
        RebuildView(InvalidBookmark);
        Notify(TDataChange::DataSetChanged);
        if (FState == TDataSetState::Browse) First();
    }
}

void TDataSet::SetFiltered(bool on)
{
    if (FFiltered == on) return;
    FFiltered = on;
    if (Active()) {
        RebuildView(InvalidBookmark);
        Notify(TDataChange::DataSetChanged);
        if (FState == TDataSetState::Browse) First();
    }
}

// The current row stays current when it still passes the filter; otherwise the first row does.
void TDataSet::SetFilterCaseInsensitive(bool on)
{
    if (FCaseInsensitive == on) return;
    FCaseInsensitive = on;
    if (Active() && FFiltered) {
        RebuildView(GetBookmark());
        Notify(TDataChange::DataSetChanged);
    }
}

// Each part separated by ';' is a field name with an optional ":A" or ":D". For example,
// "Nombre;Fecha:D" becomes Nombre ascending, then Fecha descending. A part like "a:b:c" raises, as
// does an unknown name, before anything is stored; while closed, only the text is kept.
void TDataSet::SetIndexFieldNames(const QString& fields)
{
    std::vector<std::pair<int, bool>> order;
    if (Active()) {
        for (const QString& part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList nameAndDir = part.trimmed().split(QLatin1Char(':'));
            const QString dir = nameAndDir.value(1).trimmed().toUpper();
            if (nameAndDir.size() > 2 || (!dir.isEmpty() && dir != QLatin1String("A") && dir != QLatin1String("D")))
                throw EDatabaseError(QStringLiteral("%1: orden de índice no válido '%2'").arg(Name, part));
            order.emplace_back(FieldByName(nameAndDir.first().trimmed()).Index(), dir == QLatin1String("D"));
        }
    }
    FIndexFieldNames = fields;
    FOrder = std::move(order);
    if (Active()) {
        RebuildView(GetBookmark());
        Notify(TDataChange::DataSetChanged);
    }
}

// ---- listeners ----------------------------------------------------------------------------

int TDataSet::AddListener(TListener listener)
{
    // Ids only grow, so an id that was removed is never given again.
    const int id = FNextListener++;
    FListeners.emplace(id, std::move(listener));
    return id;
}

void TDataSet::RemoveListener(int id) { FListeners.erase(id); }

void TDataSet::EnableControls()
{
    // Calls beyond the matching DisableControls are ignored. At zero, one DataSetChanged stands
    // for everything Notify swallowed, and a scroll deferred by Post is delivered only in browse
    // state.
    if (FDisableCount > 0 && --FDisableCount == 0) {
        Notify(TDataChange::DataSetChanged);
        if (FScrollPending && FState == TDataSetState::Browse) Moved();
    }
}

void TDataSet::Notify(TDataChange change)
{
    if (FDisableCount > 0) return;
    // Copy: a listener may remove itself.
    const auto listeners = FListeners;
    for (const auto& [id, l] : listeners) l(change);
}

// ---- TMemTable ----------------------------------------------------------------------------

void TMemTable::AddFieldDef(const QString& name, TFieldType type, int size)
{
    // Fields are bound when CreateDataSet runs, so defining one on an open table would have no
    // effect there.
    if (Active()) throw EDatabaseError(QStringLiteral("%1: no se pueden definir campos con la tabla abierta").arg(Name));
    FDefs.push_back({name, type, size});
}

void TMemTable::ClearFieldDefs()
{
    if (Active()) Close();
    FDefs.clear();
}

// The order matters: the old rows go with Close, the columns are bound, any rows are dropped, and
// only then does Activate bind the filter and order to the new columns.
void TMemTable::CreateDataSet()
{
    Close();
    SetFieldDefs(FDefs);
    ClearRows();
    Activate();
}

// The base Open activates with whatever fields are set; a memory table must first build them from
// its definitions.
void TMemTable::Open()
{
    if (!Active()) CreateDataSet();
}

void TMemTable::EmptyDataSet()
{
    RequireActive();
    // A pending edit or insert is dropped first, so no buffer outlives the rows.
    Cancel();
    ClearRows();
    Notify(TDataChange::DataSetChanged);
}

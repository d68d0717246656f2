#pragma once
// One dataset interface for query results and memory tables: fields by name, a current row,
// navigation, bookmarks, a client-side filter expression, an index order, edit/insert state,
// events and listeners for views (grids), which DisableControls silences.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TFilterExpr;

enum class TFieldType { Unknown, Integer, Float, String, Memo, Date, Time, DateTime, Boolean, Blob };

enum class TDataSetState { Inactive, Browse, Edit, Insert };

struct TFieldDef {
    QString Name;
    TFieldType DataType = TFieldType::String;
    int Size = 0;
};

class TDataSet;

// A column of the current row. Reading a NULL gives 0, "" or an invalid date; writing needs
// the dataset in edit or insert state.
class TField {
public:
    TField(TDataSet* owner, int index, TFieldDef def) : FOwner(owner), FIndex(index), FDef(std::move(def)) {}

    const QString& FieldName() const { return FDef.Name; }
    TFieldType DataType() const { return FDef.DataType; }
    int Size() const { return FDef.Size; }
    int Index() const { return FIndex; }

    QVariant Value() const;
    bool IsNull() const;
    qint64 AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    QString AsString() const;
    bool AsBoolean() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;

    void SetValue(const QVariant& value);
    void SetAsInteger(qint64 v) { SetValue(QVariant::fromValue(v)); }
    void SetAsFloat(double v) { SetValue(QVariant(v)); }
    void SetAsString(const QString& v) { SetValue(QVariant(v)); }
    void SetAsBoolean(bool v) { SetValue(QVariant(v)); }
    void SetAsDate(const QDate& v) { SetValue(QVariant(v)); }
    void SetAsDateTime(const QDateTime& v) { SetValue(QVariant(v)); }
    void Clear() { SetValue(QVariant()); }

private:
    TDataSet* FOwner;
    int FIndex;
    TFieldDef FDef;
};

// Opaque handle of a row that survives filtering and reordering; invalid after the row is
// deleted or the dataset is reopened.
using TBookmark = qint64;
inline constexpr TBookmark InvalidBookmark = -1;

// StateChanged: the dataset entered edit state or its edit buffer was first modified; rows
// did not change, so views need not reload. Destroyed: the dataset is going away (sent even
// while controls are disabled); a listener must forget it and not remove itself.
enum class TDataChange { DataSetChanged, RecordChanged, Scrolled, StateChanged, Destroyed };

class TDataSet {
public:
    using TDataSetEvent = std::function<void(TDataSet&)>;
    using TListener = std::function<void(TDataChange)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    QString Name;   // component name, used in error messages

    // State
    bool Active() const { return FState != TDataSetState::Inactive; }
    TDataSetState State() const { return FState; }
    // A field of the record being edited or inserted was written since Edit/Append.
    bool Modified() const { return FModified; }
    virtual void Open();
    virtual void Close();
    // Closes, handing the rows over instead of freeing them here: a large list can be freed
    // by another thread while this one goes on painting.
    std::vector<QVariantList> CloseTakingRows();

    // Fields
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField& Fields(int i) const;
    TField& FieldByName(const QString& name) const;   // raises for an unknown name
    TField* FindField(const QString& name) const;     // nullptr for an unknown name
    QStringList FieldNames() const;

    // Navigation over the visible rows (filter and order applied)
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool IsEmpty() const { return FView.empty(); }
    int RecordCount() const { return static_cast<int>(FView.size()); }
    int RecNo() const { return FCurrent + 1; }   // 1-based; 0 when empty
    void SetRecNo(int recNo);
    bool Locate(const QString& fieldName, const QVariant& value, bool caseInsensitive = false);

    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bm) const;
    void GotoBookmark(TBookmark bm);   // raises when the row is gone or filtered out

    // Editing
    void Append();
    void Insert() { Append(); }
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void AppendRecord(const QVariantList& values);

    // Client-side filter and order
    QString Filter() const { return FFilterText; }
    void SetFilter(const QString& expression);   // a malformed expression raises and changes nothing
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool on);
    bool FilterCaseInsensitive() const { return FCaseInsensitive; }
    void SetFilterCaseInsensitive(bool on);
    QString IndexFieldNames() const { return FIndexFieldNames; }
    void SetIndexFieldNames(const QString& fields);   // "a;b:D" - A ascending (default), D descending

    // Events and views
    TDataSetEvent AfterOpen;
    TDataSetEvent AfterScroll;
    TDataSetEvent AfterPost;
    int AddListener(TListener listener);
    void RemoveListener(int id);
    // While controls are disabled, rows appended (a bulk fill) defer the after-scroll event:
    // it fires once when controls come back. Explicit moves still fire at once.
    void DisableControls() { ++FDisableCount; }
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Value of a visible row without moving the cursor (for grids).
    QVariant ValueAt(int row, int field) const;

protected:
    // Descendants fill fields and rows, then call Activate().
    void SetFieldDefs(const std::vector<TFieldDef>& defs);
    void SetRows(std::vector<QVariantList> rows);
    void Activate();
    void ClearRows();
    void Notify(TDataChange change);
    void RequireActive() const;

private:
    friend class TField;
    struct TRecord {
        TBookmark Id;
        QVariantList Values;
    };

    QVariant CurrentValue(int field) const;
    void SetCurrentValue(int field, const QVariant& value);
    void RebuildView(TBookmark keep);
    bool Accepts(const TRecord& r) const;
    bool ViewLess(int a, int b) const;      // view order: index fields, then table order
    int ViewPositionFor(int record) const;   // where a record belongs in the view
    void PlaceInView(int record);            // after posting: the record's own place, nothing else
    bool StaysInPlace(int viewIndex) const;  // an edited row still passes the filter and keeps its order
    int RecordIndexOf(TBookmark bm) const;
    int ViewIndexOf(TBookmark bm) const;
    void Moved();   // after-scroll event and listeners
    void RequireBrowse(const char* operation) const;
    const TRecord* CurrentRecord() const;

    std::vector<std::unique_ptr<TField>> FFields;
    std::map<QString, int> FFieldIndex;   // lower-case name -> index
    std::vector<TRecord> FRecords;
    std::vector<int> FView;              // indices into FRecords of the visible rows, in order
    int FCurrent = -1;                   // index into FView
    bool FBof = true, FEof = true;
    TBookmark FNextId = 1;
    TDataSetState FState = TDataSetState::Inactive;
    QVariantList FEditBuffer;
    bool FModified = false;

    QString FFilterText;
    std::shared_ptr<TFilterExpr> FFilterExpr;
    bool FFiltered = false;
    bool FCaseInsensitive = false;
    QString FIndexFieldNames;
    std::vector<std::pair<int, bool>> FOrder;   // field index, descending

    int FDisableCount = 0;
    bool FScrollPending = false;
    std::map<int, TListener> FListeners;
    int FNextListener = 1;
};

// An in-memory table: define fields, create it, then append rows.
class TMemTable : public TDataSet {
public:
    void AddFieldDef(const QString& name, TFieldType type, int size = 0);
    void ClearFieldDefs();
    void CreateDataSet();    // opens an empty table with the defined fields
    void EmptyDataSet();     // removes every row, stays open
    void Open() override;

private:
    std::vector<TFieldDef> FDefs;
};

// Compares two field values the way filters and index orders do: NULL first, numbers as
// numbers, dates as dates, text optionally without regard to case.
int CompareValues(const QVariant& a, const QVariant& b, bool caseInsensitive);
// A field value as TField::AsString gives it (empty for NULL).
QString ValueAsString(const QVariant& v);

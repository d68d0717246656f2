// Rules of the base forms that need no window: the list filter text, widening, sort order,
// stripes and check-box cells, the decimal key, identity values.

#include "uBaseFormRules.h"
#include "uDataSet.h"
#include "uGridCellPaint.h"
#include "uListFilter.h"

#include <gtest/gtest.h>

namespace {

// Tests the window-free rules of the base forms against fixed inputs, so a change in any rule
// shows up as a changed string, colour, rectangle or flag. The list-filter cases build a
// TListFilterInput from a fixed Today, let each case change only the fields it needs, and compare
// the exact text BuildListFilter returns. One test runs that text as a real filter on a TMemTable,
// to show the custom range behaves on stored date-times. The rest cover window widening, sort
// toggling, grid painting helpers, the decimal key, identity values and the change notices a
// dataset sends to its listeners.
const QDate Today(2026, 3, 14);

// Every date case is measured from in.Today rather than the system clock, and the range defaults
// to that single day, so expected texts can be written out in full.
TListFilterInput Input()
{
    TListFilterInput in;
    in.Today = Today;
    in.DateStart = in.DateEnd = Today;
    return in;
}

// Name labels a failing case, Set changes a fresh input, and Expected is the exact filter text,
// where an empty QString means no condition at all.
struct FilterCase {
    const char* Name;
    std::function<void(TListFilterInput&)> Set;
    QString Expected;
};

TEST(ListFilter, BuildsEveryConditionOfTheScreens)
{
    // boolField reports every field as boolean and intField reports none; flag cases compare with
    // False/True under the first and with 0/1 under the second.
    const auto boolField = [](const QString&) { return true; };
    const auto intField = [](const QString&) { return false; };
    const FilterCase cases[] = {
        {"nothing", [](TListFilterInput&) {}, QString()},
        {"digits", [](TListFilterInput& in) { in.AlphaFilterField = QStringLiteral("nombre"); in.SelectedLetter = QStringLiteral("0-9"); },
         QStringLiteral("(nombre >= '0') AND (nombre <= '9')")},
        {"letter", [](TListFilterInput& in) { in.AlphaFilterField = QStringLiteral("nombre"); in.SelectedLetter = QStringLiteral("B"); },
         QStringLiteral("nombre LIKE 'B%'")},
        {"all letters", [](TListFilterInput& in) { in.AlphaFilterField = QStringLiteral("nombre"); }, QString()},
        {"letter without a field", [](TListFilterInput& in) { in.SelectedLetter = QStringLiteral("B"); }, QString()},
        {"comma list",
         [](TListFilterInput& in) {
             // An entry written as name=value,value is found by its name, and each value becomes
             // its own parenthesised equality, joined with OR inside one outer group.
             in.StatusFilterField = QStringLiteral("estado");
             in.StatusValues = {QStringLiteral("Abiertas=ABIERTA,EN_CURSO"), QStringLiteral("Cerradas=CERRADA")};
             in.StatusShown = QStringLiteral("Abiertas");
         },
         QStringLiteral("((estado = 'ABIERTA') OR (estado = 'EN_CURSO'))")},
        {"blank comma list",
         [](TListFilterInput& in) {
             in.StatusFilterField = QStringLiteral("estado");
             // Values that are only blanks or empty between the commas give no condition, rather
             // than an empty OR group.
             in.StatusValues = {QStringLiteral("Raras= , ,")};
             in.StatusShown = QStringLiteral("Raras");
         },
         QString()},
        {"named value",
         [](TListFilterInput& in) {
             in.StatusFilterField = QStringLiteral("estado");
             in.StatusValues = {QStringLiteral("Cerradas=CERRADA")};
             // The shown text picks the entry by name regardless of case: "cerradas" finds
             // "Cerradas".
             in.StatusShown = QStringLiteral("cerradas");
         },
         QStringLiteral("(estado = 'CERRADA')")},
        {"plain value with a quote",
         [](TListFilterInput& in) {
             in.StatusFilterField = QStringLiteral("estado");
             // An entry without '=' is its own value, and the single quote is doubled inside the
             // SQL literal.
             in.StatusValues = {QStringLiteral("D'OR")};
             in.StatusShown = QStringLiteral("D'OR");
         },
         QStringLiteral("(estado = 'D''OR')")},
        {"no status entry", [](TListFilterInput& in) { in.StatusFilterField = QStringLiteral("estado"); }, QString()},
        {"activo boolean, inactive",
         [&](TListFilterInput& in) {
             in.StatusFilterField = QStringLiteral("activo");
             in.StatusShown = QStringLiteral("Inactivo");
             in.IsBooleanField = boolField;
         },
         QStringLiteral("(activo = False OR activo IS NULL)")},
        {"activo integer, inactive",
         [&](TListFilterInput& in) {
             in.StatusFilterField = QStringLiteral("activo");
             in.StatusShown = QStringLiteral("Inactivo");
             in.IsBooleanField = intField;
         },
         QStringLiteral("(activo = 0 OR activo IS NULL)")},
        {"active integer, active",
         [&](TListFilterInput& in) {
             // The flag field name and the shown text both match regardless of case, and the
             // active text gives a plain equality with 1.
             in.StatusFilterField = QStringLiteral("Active");
             in.StatusShown = QStringLiteral("active");
             in.IsBooleanField = intField;
         },
         QStringLiteral("(Active = 1)")},
        {"activo other text",
         [&](TListFilterInput& in) {
             // Text that is not a flag word falls back to the status entries, so "Baja=2" gives
             // the quoted value '2'.
             in.StatusFilterField = QStringLiteral("activo");
             in.StatusShown = QStringLiteral("Baja");
             in.StatusValues = {QStringLiteral("Baja=2")};
         },
         QStringLiteral("(activo = '2')")},
        {"facturado pending",
         [&](TListFilterInput& in) {
             in.StatusFilterField = QStringLiteral("facturado");
             in.StatusShown = QStringLiteral("Pendiente");
             in.IsBooleanField = boolField;
         },
         QStringLiteral("(facturado = False OR facturado IS NULL)")},
        {"pagada paid",
         [&](TListFilterInput& in) {
             in.StatusFilterField = QStringLiteral("pagada");
             in.StatusShown = QStringLiteral("Pagada");
             in.IsBooleanField = intField;
         },
         QStringLiteral("(pagada = 1)")},
        {"validated",
         [](TListFilterInput& in) {
             // The combined name is not a column: "No Validado" filters comprobado for false or
             // NULL, and "Consolidado" requires consolidado to be true.
             in.StatusFilterField = QStringLiteral("comprobado_consolidado");
             in.StatusShown = QStringLiteral("No Validado");
         },
         QStringLiteral("(comprobado = False OR comprobado IS NULL)")},
        {"consolidated",
         [](TListFilterInput& in) {
             in.StatusFilterField = QStringLiteral("comprobado_consolidado");
             in.StatusShown = QStringLiteral("Consolidado");
         },
         QStringLiteral("(consolidado = True)")},
        {"validated other text",
         [](TListFilterInput& in) {
             // Any other text on the combined field adds no condition.
             in.StatusFilterField = QStringLiteral("comprobado_consolidado");
             in.StatusShown = QStringLiteral("Otro");
         },
         QString()},
        {"today", [](TListFilterInput& in) { in.DateFilterField = QStringLiteral("fecha"); in.DateButton = TDateFilterButton::Today; },
         QStringLiteral("fecha >= {d 2026-03-14}")},
        {"week", [](TListFilterInput& in) { in.DateFilterField = QStringLiteral("fecha"); in.DateButton = TDateFilterButton::Week; },
         QStringLiteral("fecha >= {d 2026-03-07}")},
        {"month", [](TListFilterInput& in) { in.DateFilterField = QStringLiteral("fecha"); in.DateButton = TDateFilterButton::Month; },
         QStringLiteral("fecha >= {d 2026-02-14}")},
        {"all dates", [](TListFilterInput& in) { in.DateFilterField = QStringLiteral("fecha"); }, QString()},
        {"custom range",
         [](TListFilterInput& in) {
             // The start day is inclusive and the end is the day after DateEnd, exclusive; with a
             // range from the 1st to the 5th, the text ends with < the 6th, so times on the 5th
             // stay in.
             in.DateFilterField = QStringLiteral("fecha");
             in.DateButton = TDateFilterButton::Custom;
             in.DateStart = QDate(2026, 3, 1);
             in.DateEnd = QDate(2026, 3, 5);
         },
         QStringLiteral("(fecha >= {d 2026-03-01} AND fecha < {d 2026-03-06})")},
        {"all three in order",
         [](TListFilterInput& in) {
             // With all three filters set, they are joined with AND in this order: letter, status,
             // date; "ABIERTA" has no entry, so it is used as its own value.
             in.AlphaFilterField = QStringLiteral("nombre");
             in.SelectedLetter = QStringLiteral("B");
             in.StatusFilterField = QStringLiteral("estado");
             in.StatusShown = QStringLiteral("ABIERTA");
             in.DateFilterField = QStringLiteral("fecha");
             in.DateButton = TDateFilterButton::Today;
         },
         QStringLiteral("nombre LIKE 'B%' AND (estado = 'ABIERTA') AND fecha >= {d 2026-03-14}")},
    };
    // Each case starts from a new Input(), so fields one case sets never reach the next.
    for (const FilterCase& c : cases) {
        TListFilterInput in = Input();
        c.Set(in);
        EXPECT_EQ(BuildListFilter(in), c.Expected) << c.Name;
    }
}

TEST(ListFilter, TheCustomRangeKeepsTheWholeLastDayOnRealRows)
{
    TMemTable t;
    t.AddFieldDef(QStringLiteral("fecha"), TFieldType::DateTime);
    t.CreateDataSet();
    // One row falls before the start, one at the start's midnight, one late on the last day and
    // one at midnight after it; only the middle two pass, giving 2.
    for (const char* s : {"2026-02-28T23:59:59", "2026-03-01T00:00:00", "2026-03-05T23:59:00", "2026-03-06T00:00:00"})
        t.AppendRecord({QDateTime::fromString(QLatin1String(s), Qt::ISODate)});
    TListFilterInput in = Input();
    in.DateFilterField = QStringLiteral("fecha");
    in.DateButton = TDateFilterButton::Custom;
    in.DateStart = QDate(2026, 3, 1);
    in.DateEnd = QDate(2026, 3, 5);
    // The filter text is set before filtering is switched on, so the count reflects this text.
    t.SetFilter(BuildListFilter(in));
    t.SetFiltered(true);
    EXPECT_EQ(t.RecordCount(), 2);
}

TEST(ListFilter, StatusEntriesShowTheirNames)
{
    // The display text is the part before '=', or the whole entry when it has no '='.
    EXPECT_EQ(StatusDisplayText(QStringLiteral("Abiertas=ABIERTA,EN_CURSO")), QStringLiteral("Abiertas"));
    EXPECT_EQ(StatusDisplayText(QStringLiteral("CERRADA")), QStringLiteral("CERRADA"));
    // When no entry name matches the shown text, that text itself is the filter value.
    EXPECT_EQ(StatusFilterValue({QStringLiteral("A=1")}, QStringLiteral("B")), QStringLiteral("B"));
    // Flag field names are recognised regardless of case, as "ACTIVE" shows.
    for (const char* f : {"activo", "ACTIVE", "facturado", "pagada", "pagado", "comprobado", "consolidado"}) EXPECT_TRUE(IsFlagFieldName(QLatin1String(f)));
    EXPECT_FALSE(IsFlagFieldName(QStringLiteral("estado")));
}

TEST(Widening, AsksForTheGridsWidthWithinTheWorkArea)
{
    struct Case {
        TWidenInput In;
        std::optional<int> Expected;
    };
    // Inputs follow TWidenInput's field order, the columns' width first and the work area's width
    // last; nullopt means no new width is asked for.
    const Case cases[] = {
        {{1000, true, 880, 900, 1920}, 1060},
        {{1000, true, 880, 900, 1060}, 1010},   // work area not wider: its width less 50
        {{1000, true, 880, 900, 1000}, 950},
        {{149, true, 100, 900, 1920}, std::nullopt},
        {{150, false, 175, 900, 1920}, std::nullopt},   // already fits: delta 0
        {{200, false, 600, 900, 1920}, 800},            // never under 800
    };
    for (const Case& c : cases) EXPECT_EQ(WidenedClientWidth(c.In), c.Expected) << c.In.VisibleColumnsWidth << "/" << c.In.WorkAreaWidth;
}

TEST(Sorting, TitleClicksAlternate)
{
    // A column that is not the current sort starts ascending, and the result uses the clicked
    // name's spelling.
    EXPECT_EQ(NextIndexFieldNames(QString(), QStringLiteral("nombre")), QStringLiteral("nombre:A"));
    EXPECT_EQ(NextIndexFieldNames(QStringLiteral("nombre:A"), QStringLiteral("nombre")), QStringLiteral("nombre:D"));
    // A bare name counts as ascending, and names compare regardless of case, so the next click
    // gives descending.
    EXPECT_EQ(NextIndexFieldNames(QStringLiteral("NOMBRE"), QStringLiteral("nombre")), QStringLiteral("nombre:D"));
    EXPECT_EQ(NextIndexFieldNames(QStringLiteral("nombre:D"), QStringLiteral("nombre")), QStringLiteral("nombre:A"));
    EXPECT_EQ(NextIndexFieldNames(QStringLiteral("nombre:D"), QStringLiteral("fecha")), QStringLiteral("fecha:A"));
    // Same rule with field and direction held apart: only a repeat click on the same field while
    // ascending turns to D; everything else gives A.
    EXPECT_EQ(NextSortDirection(QString(), QString(), QStringLiteral("a")), QStringLiteral("A"));
    EXPECT_EQ(NextSortDirection(QStringLiteral("a"), QStringLiteral("A"), QStringLiteral("a")), QStringLiteral("D"));
    EXPECT_EQ(NextSortDirection(QStringLiteral("a"), QStringLiteral("D"), QStringLiteral("a")), QStringLiteral("A"));
    EXPECT_EQ(NextSortDirection(QStringLiteral("a"), QStringLiteral("D"), QStringLiteral("b")), QStringLiteral("A"));
}

TEST(GridPaint, StripesCheckBoxesAndTheirStates)
{
    // Record 1 of an active dataset gets the tinted row, while record 2, record 0 and any row of
    // an inactive dataset stay white.
    EXPECT_EQ(StripeBackground(true, 1), QColor(235, 240, 245));
    EXPECT_EQ(StripeBackground(true, 2), QColor(Qt::white));
    EXPECT_EQ(StripeBackground(true, 0), QColor(Qt::white)) << "record number 0";
    EXPECT_EQ(StripeBackground(false, 3), QColor(Qt::white)) << "inactive dataset";

    // Text starting with n/N or equal to 0 or empty is unchecked; t, S, true and any non-zero
    // number, even with surrounding blanks or a minus sign, is checked.
    const std::pair<const char*, bool> texts[] = {{"no", false}, {"N", false}, {"t", true},  {"S", true},   {"true", true},
                                                  {"1", true},   {"0", false}, {" 5 ", true}, {"-2", true}, {"", false}};
    for (const auto& [text, checked] : texts) EXPECT_EQ(IsCheckedText(QLatin1String(text)), checked) << text;

    // The second argument makes any field a check box; otherwise the field name is matched against
    // the given word list, and only the list words include anulado.
    EXPECT_TRUE(IsCheckBoxField(QStringLiteral("Es_Activo"), false, EditorCheckBoxWords()));
    EXPECT_TRUE(IsCheckBoxField(QStringLiteral("cualquiera"), true, EditorCheckBoxWords()));
    EXPECT_FALSE(IsCheckBoxField(QStringLiteral("anulado"), false, EditorCheckBoxWords())) << "only the lists know anulado";
    EXPECT_TRUE(IsCheckBoxField(QStringLiteral("anulado"), false, ListCheckBoxWords()));
    EXPECT_TRUE(IsCheckBoxField(QStringLiteral("facturada"), false, ListCheckBoxWords()));
    EXPECT_FALSE(IsCheckBoxField(QStringLiteral("nombre"), false, ListCheckBoxWords()));

    // The box is 14 by 14, centred: x = 10 + (60 - 14) / 2 = 33 and y = 20 + (21 - 14) / 2 = 23,
    // since 7 / 2 truncates to 3.
    EXPECT_EQ(CheckBoxRect(QRect(10, 20, 60, 21)), QRect(33, 23, 14, 14));
    EXPECT_EQ(CheckBoxRect(QRect(0, 0, 13, 13)), QRect(0, 0, 14, 14)) << "division towards zero";
}

TEST(DecimalKey, FollowsTheSeparator)
{
    // A typed '.' or ',' becomes the separator passed second; any other key passes through
    // unchanged.
    EXPECT_EQ(ExchangeDecimalKey(QLatin1Char('.'), QLatin1Char(',')), QLatin1Char(','));
    EXPECT_EQ(ExchangeDecimalKey(QLatin1Char(','), QLatin1Char(',')), QLatin1Char(','));
    EXPECT_EQ(ExchangeDecimalKey(QLatin1Char(','), QLatin1Char('.')), QLatin1Char('.'));
    EXPECT_EQ(ExchangeDecimalKey(QLatin1Char('5'), QLatin1Char('.')), QLatin1Char('5'));
}

TEST(Identity, ValuesAreSetByTheirKind)
{
    // Numeric kinds are set when non-zero, so -1 counts as set and 0 or 0.0 does not.
    EXPECT_FALSE(IsIdValueSet(0, QMetaType::Int));
    EXPECT_TRUE(IsIdValueSet(3, QMetaType::Int));
    EXPECT_TRUE(IsIdValueSet(QVariant::fromValue<qlonglong>(-1), QMetaType::LongLong));
    EXPECT_FALSE(IsIdValueSet(0.0, QMetaType::Double));
    EXPECT_FALSE(IsIdValueSet(QString(), QMetaType::QString));
    EXPECT_TRUE(IsIdValueSet(QStringLiteral("0"), QMetaType::QString)) << "a string is set when not empty";
    // Under the variant kind, an invalid value and the text "0" both count as unset, while 12 is
    // set.
    EXPECT_FALSE(IsIdValueSet(QStringLiteral("0"), QMetaType::QVariant)) << "a variant's text 0 is not";
    EXPECT_FALSE(IsIdValueSet(QVariant(), QMetaType::QVariant));
    EXPECT_TRUE(IsIdValueSet(12, QMetaType::QVariant));
    EXPECT_FALSE(IsIdValueSet(QVariant::fromValue(QRect()), QMetaType::QRect)) << "records never";
    // The tests accept names ending in Id or ID and reject a name that only begins with Ident.
    EXPECT_TRUE(IsIdentityMemberName(QStringLiteral("FRecordId")));
    EXPECT_TRUE(IsIdentityMemberName(QStringLiteral("clienteID")));
    EXPECT_FALSE(IsIdentityMemberName(QStringLiteral("Identidad")));
}

TEST(DataSetState, EditAndFirstWriteAreAnnouncedAndModifiedIsTracked)
{
    QList<TDataChange> seen;   // outlives the table, which reports its end too
    TMemTable t;
    t.AddFieldDef(QStringLiteral("n"), TFieldType::Integer);
    t.CreateDataSet();
    t.AppendRecord({1});
    // The listener is added after the append, so only the edit's notices are counted.
    t.AddListener([&](TDataChange c) { seen << c; });
    t.Edit();
    EXPECT_FALSE(t.Modified());
    t.FieldByName(QStringLiteral("n")).SetAsInteger(2);
    t.FieldByName(QStringLiteral("n")).SetAsInteger(3);
    EXPECT_TRUE(t.Modified());
    // Edit sends one StateChanged and the first write sends a second; the later write sends none,
    // though Modified stays true until Post clears it.
    EXPECT_EQ(seen.count(TDataChange::StateChanged), 2) << "edit state, then the first write only";
    t.Post();
    EXPECT_FALSE(t.Modified());

    // The inner scope destroys the table, which must tell its listeners Destroyed before the
    // check.
    bool told = false;
    {
        TMemTable gone;
        // told is ORed, so a later notice of another kind cannot reset it once Destroyed has been
        // seen.
        gone.AddListener([&](TDataChange c) { told = told || c == TDataChange::Destroyed; });
    }
    EXPECT_TRUE(told);
}

}  // namespace

// The help, version, manual page and bash completion of `planificador`, against a list of its
// orders and options written here, apart from the program's own description: an option the
// parser takes but the help, the manual or the completion leave out fails here.

#include "PlanificadorRun.h"
#include "TempDir.h"
#include "uPlanificadorArgs.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// An order together with the options its help, its manual entry and its completion must list. -h
// and --help are left out of the options and added where the comparison needs them.
struct TOrdenEsperada {
    const char* Nombre;
    // For example, plan needs a recipe id before the parser looks at its options.
    QStringList Previos;   // what the order takes before its options
    QStringList Opciones;
};

const std::vector<TOrdenEsperada>& Ordenes()
{
    // The list is built once, on the first call, and then shared by every test.
    static const std::vector<TOrdenEsperada> ordenes = {
        {"recetas", {}, {}},
        {"plan", {"5"}, {"--masas", "--manana", "--extra", "--plantilla", "--sabores", "--guardar", "--informe", "--pdf"}},
        {"deficit", {}, {"--todas", "--csv"}},
        {"generar-lotes", {}, {"--todas"}},
        {"ordenes", {}, {"--buscar", "--obrador", "--xlsx"}},
        {"orden", {}, {}},
        {"anular-orden", {}, {}},
        {"monitor", {}, {"--obrador"}},
        {"enviar", {}, {"--perfil", "--para", "--cc", "--asunto", "--cuerpo", "--cuerpo-archivo"}},
        {"probar-smtp", {}, {"--perfil"}},
        {"trazar", {}, {"--lote", "--materia-prima", "--entrada", "--pdf", "--xlsx"}},
        {"etiquetas", {}, {"--orden", "--formato", "--pdf"}},
    };
    return ordenes;
}

// -h is listed here, but the help and manual tables show it as "-h, --help", which Explicadas
// counts as --help alone.
const QStringList Globales = {"--fecha", "--almacen", "--obrador", "--config", "-h", "--help", "--version"};

// `word` as a word of its own: "--cuerpo" is not found inside "--cuerpo-archivo".
bool Nombra(const QString& text, const QString& word)
{
    // A match needs the start or end of a line, whitespace, a comma, a bracket, a parenthesis or a
    // pipe on each side. MultilineOption makes ^ and $ match at every line of a joined text.
    // escape keeps the dashes of an option literal.
    return text.contains(QRegularExpression(QStringLiteral("(^|[\\s,\\[(|])%1($|[\\s,\\])|])").arg(QRegularExpression::escape(word)),
                                            QRegularExpression::MultilineOption));
}

// No database is named that exists: help and version never connect.
TProgramRun Planificador(const QStringList& args) { return RunPlanificador(QStringLiteral("no_existe"), args, QStringLiteral("planificador")); }

// A list of names as one sorted line, so that a difference reads plainly.
std::string Set(QStringList list)
{
    // Sorting makes the result independent of order, and removing duplicates makes an option shown
    // twice compare like one shown once.
    list.sort();
    list.removeDuplicates();
    return list.join(QLatin1Char(' ')).toStdString();
}

// The options a help text or a manual page explains, one entry each: the lines that start,
// at `sangria`, with an option ("-h, --help" as --help).
QStringList Explicadas(const QStringList& lines, int sangria)
{
    QStringList opciones;
    // The line must hold exactly `sangria` spaces and then a dash. Description lines indented
    // deeper that mention an option are not counted.
    const QRegularExpression entrada(QStringLiteral("^ {%1}(?:-h, )?(--[a-z-]+)").arg(sangria));
    for (const QString& line : lines)
        if (const QRegularExpressionMatch m = entrada.match(line); m.hasMatch()) opciones << m.captured(1);
    return opciones;
}

// The options the usage line names.
QStringList EnElUso(const QString& uso)
{
    QStringList opciones;
    // Every long option anywhere in the given text is collected; callers pass only the usage
    // paragraph.
    for (auto it = QRegularExpression(QStringLiteral("--[a-z-]+")).globalMatch(uso); it.hasNext();) opciones << it.next().captured();
    return opciones;
}

// Every order's help and manual entry also explain --help.
const QStringList Ayuda = {QStringLiteral("--help")};

// The parser is called in-process, with no program run. An option without its value may fail for a
// missing value, and that is allowed; being unknown is not.
TEST(PlanificadorAyudaTest, EveryOptionOfTheListIsOneTheParserTakes)
{
    for (const TOrdenEsperada& o : Ordenes())
        for (const QString& opcion : o.Opciones) {
            // The order's leading arguments come before the option, so the parser reaches the
            // option.
            const QStringList args = QStringList{QString::fromUtf8(o.Nombre)} + o.Previos + QStringList{opcion};
            try {
                ParsePlanificadorArgs(args);
            } catch (const TUsageError& e) {
                EXPECT_FALSE(QString::fromUtf8(e.what()).contains(QStringLiteral("opción desconocida"))) << e.what();
            }
        }
}

TEST(PlanificadorAyudaTest, HelpOfEveryOrderNamesEachOfItsOptionsAndAnExample)
{
    for (const TOrdenEsperada& o : Ordenes()) {
        const QString orden = QString::fromUtf8(o.Nombre);
        // Also after arguments that would be wrong on their own: help comes first.
        for (const QStringList& args : {QStringList{orden, QStringLiteral("--help")}, QStringList{orden, QStringLiteral("-h")},
                                        QStringList{orden, QStringLiteral("--nada"), QStringLiteral("--help")}}) {
            // The third form adds an unknown option, which must not stop the help.
            const TProgramRun run = Planificador(args);
            const QString out = run.Out.join(QLatin1Char('\n'));
            EXPECT_EQ(run.ExitCode, 0) << args.join(' ').toStdString() << run.Err.toStdString();
            EXPECT_EQ(run.Err, QString()) << args.join(' ').toStdString();
            EXPECT_TRUE(out.startsWith(QStringLiteral("Uso: planificador [OPCIONES GLOBALES] %1").arg(orden))) << out.toStdString();
            // The usage paragraph is the text up to the first blank line; its options must be
            // exactly the order's own.
            EXPECT_EQ(Set(EnElUso(out.section(QStringLiteral("\n\n"), 0, 0))), Set(o.Opciones)) << o.Nombre;
            EXPECT_EQ(Set(Explicadas(run.Out, 2)), Set(o.Opciones + Ayuda)) << o.Nombre;
            EXPECT_TRUE(Nombra(out, QStringLiteral("-h"))) << o.Nombre;
            // If there is no "Ejemplo:" line, indexOf gives -1 and value(0) is the usage line.
            // That line does not start with "  planificador ", so the next check fails.
            const QString ejemplo = run.Out.value(run.Out.indexOf(QStringLiteral("Ejemplo:")) + 1);
            EXPECT_TRUE(ejemplo.startsWith(QStringLiteral("  planificador ")) && Nombra(ejemplo, orden)) << ejemplo.toStdString();
        }
    }
}

TEST(PlanificadorAyudaTest, HelpOfTheProgramNamesEveryOrderAndGlobalOption)
{
    // The third form puts --help after a global option with its value and before an order, and it
    // must still print the program's help.
    for (const QStringList& args : {QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("-h")},
                                    QStringList{QStringLiteral("--fecha"), QStringLiteral("2026-03-10"), QStringLiteral("--help"),
                                                QStringLiteral("plan")}}) {
        const TProgramRun run = Planificador(args);
        const QString out = run.Out.join(QLatin1Char('\n'));
        EXPECT_EQ(run.ExitCode, 0) << args.join(' ').toStdString();
        EXPECT_EQ(run.Err, QString());
        // Each order must appear at the start of a line, indented two spaces and followed by a
        // space.
        for (const TOrdenEsperada& o : Ordenes()) EXPECT_TRUE(out.contains(QStringLiteral("\n  %1 ").arg(QString::fromUtf8(o.Nombre)))) << o.Nombre;
        EXPECT_EQ(Set(Explicadas(run.Out, 2)), Set(QStringList{"--fecha", "--almacen", "--obrador", "--config", "--help", "--version"}));
        EXPECT_TRUE(Nombra(out, QStringLiteral("-h")));
        EXPECT_TRUE(out.contains(QStringLiteral("Estado de salida:")));
    }
}

TEST(PlanificadorAyudaTest, VersionIsTheProjectsOnStandardOutput)
{
    const TProgramRun run = Planificador({QStringLiteral("--version")});
    EXPECT_EQ(run.ExitCode, 0);
    // The build's version macro is joined to the literal at compile time.
    EXPECT_EQ(run.Out, QStringList{QStringLiteral("planificador " PASTELERIAS_VERSION)});
    EXPECT_EQ(run.Err, QString());
}

TEST(PlanificadorAyudaTest, UnknownOptionsAndOrdersAreStillWrongUsage)
{
    struct Caso { QStringList Args; const char* Mensaje; };
    // Help does not rescue an unknown order ("hornear --help"). "-x" is taken as an order, not an
    // option. In the last case --todas is not taken as the value of --csv.
    const Caso casos[] = {
        {{"--nada", "recetas"}, "planificador: opción desconocida: --nada"},
        {{"plan", "5", "--nada"}, "planificador: plan: opción desconocida: --nada"},
        {{"ordenes", "--nada", "1"}, "planificador: ordenes: opción desconocida: --nada"},
        {{"recetas", "de-mas"}, "planificador: recetas: opción desconocida: de-mas"},
        {{"hornear", "--help"}, "planificador: orden desconocida: hornear"},
        {{"-x"}, "planificador: orden desconocida: -x"},
        {{"deficit", "--csv", "--todas"}, "planificador: deficit: falta el valor de --csv"},
    };
    for (const Caso& c : casos) {
        const TProgramRun run = Planificador(c.Args);
        EXPECT_EQ(run.ExitCode, 2) << c.Args.join(' ').toStdString();
        EXPECT_EQ(run.Err.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.Mensaje)) << c.Args.join(' ').toStdString();
        // The usage text starts on a later line of standard error, after the message.
        EXPECT_TRUE(run.Err.contains(QStringLiteral("\nUso: planificador ")));
        EXPECT_TRUE(run.Out.isEmpty());
    }
}

// `cmake --install` of this build's command line into a fresh folder.
class PlanificadorInstaladoTest : public ::testing::Test {
protected:
    // The install runs once for the whole suite, and its result is kept for SetUp to check.
    static void SetUpTestSuite()
    {
        prefix = new TempDir;
        install = RunProgram(QStringLiteral(PASTELERIAS_CMAKE_COMMAND),
                             {QStringLiteral("--install"), QStringLiteral(PASTELERIAS_BINARY_DIR), QStringLiteral("--prefix"),
                              prefix->Path(), QStringLiteral("--component"), QStringLiteral("planificador")});
    }
    static void TearDownTestSuite()
    {
        delete prefix;
        prefix = nullptr;
    }
    // A failed install fails every test with cmake's error output, not only the first test.
    void SetUp() override { ASSERT_EQ(install.ExitCode, 0) << install.Err.toStdString(); }

    // What the completion offers for the words typed so far, the last one being completed.
    static QStringList Completa(const QStringList& words)
    {
        // "bash" becomes $0 and the completion file becomes $1, which the script sources and then
        // shifts away. The remaining arguments fill COMP_WORDS, with the cursor on the last of
        // them. The script then calls _planificador and prints COMPREPLY one entry per line.
        const TProgramRun run = RunProgram(QStringLiteral("/bin/bash"),
                                           QStringList{QStringLiteral("-c"),
                                                       QStringLiteral("source \"$1\"; shift; COMP_WORDS=(\"$@\"); "
                                                                      "COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 )); _planificador; "
                                                                      "printf '%s\\n' \"${COMPREPLY[@]}\""),
                                                       QStringLiteral("bash"), prefix->Path(Completado)} +
                                               words);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_EQ(run.Err, QString());
        // Empty lines are dropped, so an empty COMPREPLY gives an empty list.
        QStringList out = run.Out;
        out.removeAll(QString());
        return out;
    }

    // Both paths are relative to the install prefix.
    static inline const QString Manual = QStringLiteral("share/man/man1/planificador.1");
    static inline const QString Completado = QStringLiteral("share/bash-completion/completions/planificador");
    static inline TempDir* prefix = nullptr;
    static inline TProgramRun install;
};

TEST_F(PlanificadorInstaladoTest, TheProgramItsManualPageAndItsCompletionAreInstalled)
{
    for (const QString& file : {QStringLiteral("bin/planificador"), Manual, Completado})
        EXPECT_TRUE(QFile::exists(prefix->Path(file))) << file.toStdString();
    const TProgramRun run = RunProgram(prefix->Path(QStringLiteral("bin/planificador")), {QStringLiteral("--version")});
    EXPECT_EQ(run.Out, QStringList{QStringLiteral("planificador " PASTELERIAS_VERSION)});
}

TEST_F(PlanificadorInstaladoTest, ManRendersThePageWithEveryOrderAndOption)
{
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    ASSERT_FALSE(man.isEmpty()) << "man-db is not installed";
    // The environment starts empty rather than from the system, so only these variables affect the
    // rendering. A fixed width keeps the line layout stable, and cat stops the page from waiting
    // for a pager.
    QProcessEnvironment env;
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("MANWIDTH"), QStringLiteral("100"));
    env.insert(QStringLiteral("MANPAGER"), QStringLiteral("cat"));
    // -l renders the installed file directly. --warnings makes groff report problems on standard
    // error, which must stay empty.
    const TProgramRun run = RunProgram(man, {QStringLiteral("--warnings"), QStringLiteral("-l"), prefix->Path(Manual)}, env);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QString()) << "groff warns of nothing";
    const QString page = run.Out.join(QLatin1Char('\n'));
    EXPECT_TRUE(run.Out.value(0).startsWith(QStringLiteral("PLANIFICADOR(1)"))) << run.Out.value(0).toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("planificador " PASTELERIAS_VERSION)));
    for (const char* seccion : {"NOMBRE", "SINOPSIS", "DESCRIPCIÓN", "OPCIONES GLOBALES", "ÓRDENES", "ESTADO DE SALIDA"})
        EXPECT_TRUE(run.Out.contains(QString::fromUtf8(seccion))) << seccion;
    for (const QString& opcion : Globales) EXPECT_TRUE(Nombra(page, opcion)) << opcion.toStdString();
    const qsizetype globales = run.Out.indexOf(QStringLiteral("OPCIONES GLOBALES"));
    // The global options are read at an indent of seven spaces, between the OPCIONES GLOBALES and
    // ÓRDENES headings.
    EXPECT_EQ(Set(Explicadas(run.Out.mid(globales, run.Out.indexOf(QStringLiteral("ÓRDENES")) - globales), 7)),
              Set(QStringList{"--fecha", "--almacen", "--obrador", "--config", "--help", "--version"}));
    for (const TOrdenEsperada& o : Ordenes()) {
        const QString orden = QString::fromUtf8(o.Nombre);
        // indexOf compares whole lines, so the subsection heading must be exactly the order's name
        // indented three spaces.
        const qsizetype desde = run.Out.indexOf(QStringLiteral("   ") + orden);
        ASSERT_GE(desde, 0) << "no subsection for " << o.Nombre;
        // The order's part of the page: up to the next subsection or section.
        QStringList parte;
        // The order's part runs until a line with at most three spaces before text. Blank lines do
        // not end it.
        for (qsizetype i = desde + 1; i < run.Out.size() && !run.Out[i].contains(QRegularExpression(QStringLiteral("^ {0,3}\\S"))); ++i)
            parte << run.Out[i];
        EXPECT_EQ(Set(Explicadas(parte, 7)), Set(o.Opciones + Ayuda)) << o.Nombre;
        EXPECT_TRUE(parte.join(QLatin1Char('\n')).contains(QStringLiteral("Ejemplo:"))) << o.Nombre;
    }
}

TEST_F(PlanificadorInstaladoTest, CompletionOffersTheOrdersTheirOptionsAndTheirValues)
{
    QStringList ordenes;
    for (const TOrdenEsperada& o : Ordenes()) ordenes << QString::fromUtf8(o.Nombre);
    // An empty last word means a fresh word is being completed.
    EXPECT_EQ(Set(Completa({QStringLiteral("planificador"), QString()})), Set(ordenes));
    EXPECT_EQ(Set(Completa({QStringLiteral("planificador"), QStringLiteral("--fecha"), QStringLiteral("2026-03-10"), QString()})),
              Set(ordenes))
        << "a global option's value is not taken for the order";
    EXPECT_EQ(Set(Completa({QStringLiteral("planificador"), QStringLiteral("-")})), Set(Globales));
    // A single match becomes one sorted line holding just that order.
    EXPECT_EQ(Set(Completa({QStringLiteral("planificador"), QStringLiteral("gen")})), "generar-lotes");
    for (const TOrdenEsperada& o : Ordenes()) {
        const QStringList words = QStringList{QStringLiteral("planificador"), QString::fromUtf8(o.Nombre)} + o.Previos;
        // Each order is typed with its leading arguments first, as the parser needs them.
        EXPECT_EQ(Set(Completa(words + QStringList{QStringLiteral("-")})),
                  Set(o.Opciones + QStringList{QStringLiteral("-h"), QStringLiteral("--help")}))
            << o.Nombre;
    }
    EXPECT_EQ(Set(Completa({QStringLiteral("planificador"), QStringLiteral("plan"), QStringLiteral("5"), QStringLiteral("--plantilla"), QString()})),
              "100 4x25 5050 7525");
    EXPECT_EQ(Set(Completa({QStringLiteral("planificador"), QStringLiteral("etiquetas"), QStringLiteral("--formato"), QString()})),
              "a4 rollo");
    EXPECT_EQ(Set(Completa({QStringLiteral("planificador"), QStringLiteral("plan"), QStringLiteral("5"), QStringLiteral("--masas"), QString()})),
              "") << "a number to type: nothing to offer";
    // A file option offers the files where the cursor is.
    const TempDir dir;
    // The file only has to exist for completion to offer it; its contents are never read.
    dir.Write(QStringLiteral("hoja.pdf"), "%PDF");
    EXPECT_EQ(Completa({QStringLiteral("planificador"), QStringLiteral("plan"), QStringLiteral("5"), QStringLiteral("--pdf"),
                        dir.Path(QStringLiteral("ho"))}),
              QStringList{dir.Path(QStringLiteral("hoja.pdf"))});
    // enviar offers files for its positional arguments, with no option before them.
    EXPECT_EQ(Completa({QStringLiteral("planificador"), QStringLiteral("enviar"), dir.Path(QStringLiteral("ho"))}),
              QStringList{dir.Path(QStringLiteral("hoja.pdf"))}) << "the files to attach";
}

}  // namespace

/* The spreadsheet export's baseline: libxlsxwriter alone, in its constant-memory mode, writing
 * the cells of a tab-separated table (as `planificador ordenes` prints it) with the export's
 * types: a bold title row, numbers, dates (AAAA-MM-DD) as dd/mm/yyyy date cells, times
 * (HH:MM:SS) as hh:mm cells, the rest as text, empty fields as empty cells, fitted columns.
 * The table is read into memory first; only the writing is timed.
 *
 *   bench_xlsx_bare TABLE.tsv OUT.xlsx    prints: seconds rows
 */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xlsxwriter.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static int is_date(const char* s)
{
    return strlen(s) == 10 && isdigit((unsigned char)s[0]) && s[4] == '-' && s[7] == '-';
}

static int is_time(const char* s)
{
    return strlen(s) == 8 && isdigit((unsigned char)s[0]) && s[2] == ':' && s[5] == ':';
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s TABLE.tsv OUT.xlsx\n", argv[0]);
        return 2;
    }
    FILE* in = fopen(argv[1], "r");
    if (!in) {
        perror(argv[1]);
        return 1;
    }
    /* Every line in memory, split at the tabs in place. */
    size_t cap = 1024, n = 0;
    char** lines = malloc(cap * sizeof *lines);
    char* line = NULL;
    size_t len = 0;
    ssize_t got;
    while ((got = getline(&line, &len, in)) > 0) {
        while (got > 0 && (line[got - 1] == '\n' || line[got - 1] == '\r')) line[--got] = 0;
        if (n == cap) lines = realloc(lines, (cap *= 2) * sizeof *lines);
        lines[n++] = strdup(line);
    }
    fclose(in);
    if (n == 0) return 1;
    int cols = 1;
    for (const char* p = lines[0]; *p; ++p) cols += *p == '\t';
    char*** cells = malloc(n * sizeof *cells);
    for (size_t r = 0; r < n; ++r) {
        cells[r] = calloc(cols, sizeof **cells);
        char* p = lines[r];
        for (int c = 0; c < cols && p; ++c) {
            cells[r][c] = p;
            p = strchr(p, '\t');
            if (p) *p++ = 0;
        }
    }

    const double t0 = now();
    lxw_workbook_options options = {.constant_memory = LXW_TRUE, .tmpdir = NULL, .use_zip64 = LXW_FALSE};
    lxw_workbook* wb = workbook_new_opt(argv[2], &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Hoja1");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* hour = workbook_add_format(wb);
    format_set_num_format(hour, "hh:mm");
    int* widths = calloc(cols, sizeof *widths);
    for (size_t r = 0; r < n; ++r)
        for (int c = 0; c < cols; ++c) {
            const char* v = cells[r][c];
            if (!v || !*v) continue;
            int w = (int)strlen(v);
            if (r == 0) {
                worksheet_write_string(ws, 0, c, v, bold);
            } else if (is_date(v)) {
                lxw_datetime d = {atoi(v), atoi(v + 5), atoi(v + 8), 0, 0, 0};
                worksheet_write_datetime(ws, r, c, &d, date);
            } else if (is_time(v)) {
                lxw_datetime d = {0, 0, 0, atoi(v), atoi(v + 3), atoi(v + 6)};
                worksheet_write_datetime(ws, r, c, &d, hour);
                w = 5;
            } else {
                char* end;
                const double x = strtod(v, &end);
                if (*end == 0) worksheet_write_number(ws, r, c, x, NULL);
                else worksheet_write_string(ws, r, c, v, NULL);
            }
            if (w > widths[c]) widths[c] = w;
        }
    for (int c = 0; c < cols; ++c) worksheet_set_column(ws, c, c, widths[c] + 2 < 8 ? 8 : widths[c] + 2 > 80 ? 80 : widths[c] + 2, NULL);
    const lxw_error e = workbook_close(wb);
    const double t1 = now();
    if (e != LXW_NO_ERROR) {
        fprintf(stderr, "%s\n", lxw_strerror(e));
        return 1;
    }
    printf("%.6f %zu\n", t1 - t0, n - 1);
    return 0;
}

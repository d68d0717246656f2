/* Replays the statements a program sent, as captured in the server's general log, through the
 * bare client library: one text query per statement the program executed (its "Query" and
 * "Execute" entries, parameters already in place), nothing else. The baseline a program's own
 * time is measured against.
 *
 *   bench_replay GENERAL_LOG [N TEXT]
 *
 * Connects like the programs do (PASTELERIAS_DB_HOST/PORT/NAME/USER/PASSWORD, compression,
 * utf8mb4) and replays the entries of every connection whose "Connect" entry is not root's
 * (the benchmark's own client). Prints: seconds statements errors; with N and TEXT also the
 * seconds and statements from the N-th statement that contains TEXT to the end (a part of the
 * run, such as the recipe switches after a program's start-up).
 */

#include <mysql.h>

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { MaxThreads = 4096 };

typedef struct {
    long Thread;
    int Replay; /* a Query or Execute entry */
    char* Text;
    size_t Length, Capacity;
} TEntry;

static const char* const Commands[] = {"Connect", "Query", "Prepare", "Execute", "Close stmt", "Quit", "Init DB",
                                       "Reset stmt", "Long Data", "Fetch", "Set option", "Change user", "Ping",
                                       "Statistics", "Field List", "Refresh", "Kill", "Shutdown", NULL};

static void Append(TEntry* e, const char* s, size_t n)
{
    if (e->Length + n + 1 > e->Capacity) {
        e->Capacity = (e->Length + n + 1) * 2;
        e->Text = realloc(e->Text, e->Capacity);
        if (!e->Text) { perror("realloc"); exit(1); }
    }
    memcpy(e->Text + e->Length, s, n);
    e->Length += n;
    e->Text[e->Length] = 0;
}

/* An entry starts with an optional "yymmdd hh:mm:ss", blanks, the thread id and a command
 * name followed by a tab. Returns the argument's start, or NULL for a continuation line. */
static const char* ParseHead(const char* line, long* thread, const char** command, size_t* commandLength)
{
    const char* p = line;
    if (isdigit((unsigned char)p[0]) && strlen(p) > 7 && p[6] == ' ') {
        p += 7;
        while (*p == ' ') ++p;
        while (*p && *p != '\t' && *p != ' ') ++p; /* the time */
    }
    while (*p == ' ' || *p == '\t') ++p;
    if (!isdigit((unsigned char)*p)) return NULL;
    char* end;
    *thread = strtol(p, &end, 10);
    if (*end != ' ') return NULL;
    p = end + 1;
    for (int i = 0; Commands[i]; ++i) {
        const size_t n = strlen(Commands[i]);
        if (strncmp(p, Commands[i], n) == 0 && (p[n] == '\t' || p[n] == '\n' || p[n] == 0)) {
            *command = p;
            *commandLength = n;
            return p[n] == '\t' ? p + n + 1 : p + n;
        }
    }
    return NULL;
}

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        fprintf(stderr, "usage: %s GENERAL_LOG [N TEXT]\n", argv[0]);
        return 2;
    }
    const int markNth = argc == 4 ? atoi(argv[2]) : 0;
    const char* markText = argc == 4 ? argv[3] : NULL;
    int marksSeen = 0;
    long markedStatements = 0;
    struct timespec tm = {0, 0};
    FILE* log = fopen(argv[1], "r");
    if (!log) { perror(argv[1]); return 1; }

    TEntry* entries = NULL;
    size_t count = 0, capacity = 0;
    long skipped[MaxThreads];
    int skippedCount = 0;
    long known[MaxThreads];
    int knownCount = 0;
    char* line = NULL;
    size_t lineCapacity = 0;
    ssize_t n;
    while ((n = getline(&line, &lineCapacity, log)) > 0) {
        long thread;
        const char* command;
        size_t commandLength;
        const char* arg = ParseHead(line, &thread, &command, &commandLength);
        if (!arg) {
            if (count > 0) Append(&entries[count - 1], line, (size_t)n);
            continue;
        }
        if (strncmp(command, "Connect", commandLength) == 0) {
            if (strstr(arg, "root@") && skippedCount < MaxThreads) skipped[skippedCount++] = thread;
            else if (knownCount < MaxThreads) known[knownCount++] = thread;
        }
        if (count == capacity) {
            capacity = capacity ? capacity * 2 : 1024;
            entries = realloc(entries, capacity * sizeof *entries);
            if (!entries) { perror("realloc"); return 1; }
        }
        TEntry* e = &entries[count++];
        memset(e, 0, sizeof *e);
        e->Thread = thread;
        e->Replay = strncmp(command, "Query", commandLength) == 0 || strncmp(command, "Execute", commandLength) == 0;
        Append(e, arg, strlen(arg));
    }
    fclose(log);
    free(line);

    const char* host = getenv("PASTELERIAS_DB_HOST");
    const char* port = getenv("PASTELERIAS_DB_PORT");
    MYSQL* h = mysql_init(NULL);
    mysql_options(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(h, MYSQL_OPT_COMPRESS, NULL);

    struct timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    if (!mysql_real_connect(h, host ? host : "127.0.0.1", getenv("PASTELERIAS_DB_USER"), getenv("PASTELERIAS_DB_PASSWORD"),
                            getenv("PASTELERIAS_DB_NAME"), port ? (unsigned)atoi(port) : 3306, NULL, CLIENT_MULTI_RESULTS)) {
        fprintf(stderr, "connect: %s\n", mysql_error(h));
        return 1;
    }
    long statements = 0, errors = 0;
    for (size_t i = 0; i < count; ++i) {
        TEntry* e = &entries[i];
        if (!e->Replay) continue;
        int mine = 0;
        for (int k = 0; k < knownCount; ++k) mine |= known[k] == e->Thread;
        for (int k = 0; k < skippedCount; ++k) mine &= skipped[k] != e->Thread;
        if (!mine) continue;
        while (e->Length > 0 && (e->Text[e->Length - 1] == '\n' || e->Text[e->Length - 1] == '\r')) e->Text[--e->Length] = 0;
        ++statements;
        if (markText && marksSeen < markNth && strstr(e->Text, markText) && ++marksSeen == markNth) clock_gettime(CLOCK_MONOTONIC, &tm);
        if (marksSeen == markNth && markText) ++markedStatements;
        if (mysql_real_query(h, e->Text, (unsigned long)e->Length) != 0) {
            if (++errors <= 5) fprintf(stderr, "replay: %s\n  in: %.200s\n", mysql_error(h), e->Text);
            continue;
        }
        do {
            MYSQL_RES* r = mysql_store_result(h);
            if (r) mysql_free_result(r);
        } while (mysql_next_result(h) == 0);
    }
    mysql_close(h);
    clock_gettime(CLOCK_MONOTONIC, &t1);
    printf("%.6f %ld %ld", (double)(t1.tv_sec - t0.tv_sec) + (double)(t1.tv_nsec - t0.tv_nsec) / 1e9, statements, errors);
    if (markText)
        printf(" %.6f %ld", marksSeen == markNth ? (double)(t1.tv_sec - tm.tv_sec) + (double)(t1.tv_nsec - tm.tv_nsec) / 1e9 : 0.0,
               markedStatements);
    printf("\n");
    return errors > 0 ? 1 : 0;
}

#pragma once
// The MySQL/MariaDB client library, loaded at run time from a file chosen by the data module
// (or from the system's default search). Only the types come from the Connector/C header;
// every function is resolved from the loaded library.

#include <mysql.h>
#include <QString>

struct TMariaDbApi {
#define PASTELERIAS_MYSQL_FUNCTIONS(X) \
    X(mysql_init) X(mysql_options) X(mysql_real_connect) X(mysql_close) X(mysql_error) \
    X(mysql_errno) X(mysql_sqlstate) X(mysql_real_query) X(mysql_store_result) \
    X(mysql_free_result) X(mysql_next_result) X(mysql_field_count) X(mysql_commit) \
    X(mysql_rollback) X(mysql_stmt_init) X(mysql_stmt_prepare) X(mysql_stmt_param_count) \
    X(mysql_stmt_bind_param) X(mysql_stmt_execute) X(mysql_stmt_result_metadata) \
    X(mysql_stmt_attr_set) X(mysql_stmt_store_result) X(mysql_stmt_bind_result) \
    X(mysql_stmt_fetch) X(mysql_stmt_fetch_column) X(mysql_stmt_free_result) \
    X(mysql_stmt_close) X(mysql_stmt_errno) X(mysql_stmt_error) X(mysql_stmt_sqlstate) \
    X(mysql_stmt_affected_rows) X(mysql_stmt_insert_id) X(mysql_stmt_field_count) \
    X(mysql_fetch_fields) X(mysql_num_fields) X(mysql_affected_rows) X(mysql_ping) \
    X(mysql_thread_id)

// The non-blocking calls (MariaDB Connector/C): a statement that waits for the server lets
// its caller go on (a window keeps painting). Optional: a library without them blocks.
#define PASTELERIAS_MYSQL_NONBLOCKING_FUNCTIONS(X) \
    X(mysql_real_query_start) X(mysql_real_query_cont) X(mysql_store_result_start) \
    X(mysql_store_result_cont) X(mysql_stmt_prepare_start) X(mysql_stmt_prepare_cont) \
    X(mysql_stmt_execute_start) X(mysql_stmt_execute_cont) X(mysql_stmt_store_result_start) \
    X(mysql_stmt_store_result_cont) X(mysql_get_socket) X(mysql_get_timeout_value_ms)

#define PASTELERIAS_DECLARE(name) decltype(&::name) name = nullptr;
    PASTELERIAS_MYSQL_FUNCTIONS(PASTELERIAS_DECLARE)
    PASTELERIAS_MYSQL_NONBLOCKING_FUNCTIONS(PASTELERIAS_DECLARE)
#undef PASTELERIAS_DECLARE

    bool NonBlocking() const { return mysql_get_timeout_value_ms != nullptr; }   // resolved all or none

    QString LoadedFrom;   // the file the library was loaded from
};

// Platform file name of the client library ("libmysql.dll" on Windows, the Connector/C
// shared object elsewhere).
QString ClientLibraryFileName();

// Loads the client library once per process. `vendorLib` is a full path, or empty for the
// system's default search; `searchFolder` is tried first when the path is empty. Raises
// EDatabaseError when the library or one of its functions cannot be loaded. Later calls
// return the library loaded first.
const TMariaDbApi& LoadClientLibrary(const QString& vendorLib, const QString& searchFolder);

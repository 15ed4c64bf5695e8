/* The libmongoc side of the insert benchmark (bench/insert_bench.py): reads
 * a table of the test OCI library's SQLite file itself and inserts its rows
 * with unordered bulk writes of 1000 documents, the way a program written
 * on the C driver would. Values keep the types the table's columns give:
 * integers as int64, fractions as doubles, date texts as dates, the rest
 * as strings.
 *
 *   libmongoc_insert SQLITE_FILE TABLE MONGODB_URI DATABASE COLLECTION ROWS
 *
 * Prints "rows N" on success. */
#include <mongoc/mongoc.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { kBulkSize = 1000 };

/* "YYYY-MM-DD HH:MM:SS[.fff]" as milliseconds since 1970 (UTC); -1 when the
 * text is no such date. */
static int64_t DateMillis(const char* text) {
    struct tm parts;
    int millis = 0;
    memset(&parts, 0, sizeof parts);
    if (sscanf(text, "%4d-%2d-%2d %2d:%2d:%2d", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
               &parts.tm_hour, &parts.tm_min, &parts.tm_sec) != 6)
        return -1;
    const char* point = strchr(text, '.');
    if (point) millis = atoi(point + 1);
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return (int64_t)timegm(&parts) * 1000 + millis;
}

static void AppendColumn(bson_t* document, sqlite3_stmt* statement, int column) {
    const char* name = sqlite3_column_name(statement, column);
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            BSON_APPEND_INT64(document, name, sqlite3_column_int64(statement, column));
            break;
        case SQLITE_FLOAT:
            BSON_APPEND_DOUBLE(document, name, sqlite3_column_double(statement, column));
            break;
        case SQLITE_TEXT: {
            const char* text = (const char*)sqlite3_column_text(statement, column);
            int64_t millis = DateMillis(text);
            if (millis >= 0)
                BSON_APPEND_DATE_TIME(document, name, millis);
            else
                BSON_APPEND_UTF8(document, name, text);
            break;
        }
        default:
            break; /* a null is left out, as quarlen leaves it out */
    }
}

static int Execute(mongoc_bulk_operation_t* bulk) {
    bson_error_t error;
    bson_t reply;
    int ok = mongoc_bulk_operation_execute(bulk, &reply, &error) != 0;
    if (!ok) fprintf(stderr, "bulk insert failed: %s\n", error.message);
    bson_destroy(&reply);
    mongoc_bulk_operation_destroy(bulk);
    return ok;
}

int main(int argc, char** argv) {
    if (argc != 7) {
        fprintf(stderr,
                "usage: libmongoc_insert SQLITE_FILE TABLE MONGODB_URI DATABASE COLLECTION ROWS\n");
        return 2;
    }
    sqlite3* db = NULL;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    char sql[256];
    snprintf(sql, sizeof sql, "SELECT * FROM \"%s\" LIMIT %ld", argv[2], atol(argv[6]));
    sqlite3_stmt* statement = NULL;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, NULL) != SQLITE_OK) {
        fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return 1;
    }

    mongoc_init();
    mongoc_client_t* client = mongoc_client_new(argv[3]);
    if (!client) {
        fprintf(stderr, "bad URI %s\n", argv[3]);
        return 1;
    }
    mongoc_collection_t* collection = mongoc_client_get_collection(client, argv[4], argv[5]);
    bson_t* options = BCON_NEW("ordered", BCON_BOOL(false));
    mongoc_bulk_operation_t* bulk = NULL;
    long rows = 0;
    int pending = 0;
    int ok = 1;
    int columns = sqlite3_column_count(statement);
    while (ok && sqlite3_step(statement) == SQLITE_ROW) {
        if (!bulk) bulk = mongoc_collection_create_bulk_operation_with_opts(collection, options);
        bson_t document;
        bson_init(&document);
        for (int i = 0; i < columns; ++i) AppendColumn(&document, statement, i);
        mongoc_bulk_operation_insert(bulk, &document);
        bson_destroy(&document);
        ++rows;
        if (++pending == kBulkSize) {
            ok = Execute(bulk);
            bulk = NULL;
            pending = 0;
        }
    }
    if (ok && bulk) ok = Execute(bulk);

    bson_destroy(options);
    mongoc_collection_destroy(collection);
    mongoc_client_destroy(client);
    mongoc_cleanup();
    sqlite3_finalize(statement);
    sqlite3_close(db);
    if (!ok) return 1;
    printf("rows %ld\n", rows);
    return 0;
}

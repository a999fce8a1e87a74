// The server's floor for a first search: a fresh process that connects with libpq, reads
// `copy (select * from TABLE) to stdout (format binary)` and throws every row away. Nothing is
// decoded or kept; bench/run times the whole process, by turns with the client and psql.
//
//   kuv_bench_copy_floor CONNINFO TABLE

#include <libpq-fe.h>

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kuv_bench_copy_floor CONNINFO TABLE\n");
        return 2;
    }
    PGconn *conn = PQconnectdb(argv[1]);
    if (PQstatus(conn) != CONNECTION_OK) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    const std::string sql = std::string("copy (select * from ") + argv[2] + ") to stdout (format binary)";
    PGresult *r = PQexec(conn, sql.c_str());
    const bool copying = PQresultStatus(r) == PGRES_COPY_OUT;
    PQclear(r);
    if (!copying) {
        std::fprintf(stderr, "%s", PQerrorMessage(conn));
        return 1;
    }
    long rows = 0;
    char *buffer = nullptr;
    while (PQgetCopyData(conn, &buffer, 0) > 0) {
        ++rows;
        PQfreemem(buffer);
    }
    bool ok = true;
    while ((r = PQgetResult(conn))) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(conn);
    if (!ok || rows == 0) {
        std::fprintf(stderr, "the copy failed\n");
        return 1;
    }
    return 0;
}

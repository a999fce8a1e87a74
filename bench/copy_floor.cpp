// The server's floor for a first search: a fresh process that connects with libpq, reads
// `copy (select * from TABLE) to stdout (format binary)` and throws every row away. Nothing is
// decoded or kept; bench/run times the whole process, by turns with the client and psql. It also
// prints its own time and CPU from the statement's sending to the last row received
// ("floor_inside_s", "floor_inside_cpu_s"), the start line of the client's "first_fetch_s".
//
//   kuv_bench_copy_floor CONNINFO TABLE

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <sys/resource.h>

static double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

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
    const auto start = std::chrono::steady_clock::now();
    const double cpu = cpuSeconds();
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
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("floor_inside_s %.6f\nfloor_inside_cpu_s %.6f\n", took, cpuSeconds() - cpu);
    PQfinish(conn);
    if (!ok || rows == 0) {
        std::fprintf(stderr, "the copy failed\n");
        return 1;
    }
    return 0;
}

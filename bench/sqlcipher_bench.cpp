// The cipher benchmark's workload on Debian's SQLCipher, for comparison with the page cipher. SQLCipher exports
// the same symbols as libsqlite3, so this executable links SQLCipher and nothing else of the project;
// bench_cipher runs it slice by slice, alternating with the other engines:
//
//   sqlcipher_bench <file> create                             prints "CREATED"
//   sqlcipher_bench <file> insert <FULL|OFF> <from> <count>   prints "INSERT <seconds>"
//   sqlcipher_bench <file> read                               prints "READ <newest ms> <count ms> <scan ms>"
#include "CipherBenchWorkload.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: sqlcipher_bench <file> create|insert|read ...\n");
        return 64;
    }
    const std::string path = argv[1];
    const std::string mode = argv[2];
    const CipherBench::Opener open = [&]() -> sqlite3 * {
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            return nullptr;
        // SQLCipher 3's format: 1024-byte pages, AES-256-CBC with a random IV and an HMAC per page.
        sqlite3_key(db, "pfbtmqe", 7);
        sqlite3_exec(db, "PRAGMA cipher_page_size = 1024", nullptr, nullptr, nullptr);
        return db;
    };
    if (mode == "create") {
        sqlite3 *db = open();
        const bool ok = db && CipherBench::createTable(db);
        sqlite3_close(db);
        std::printf("CREATED\n");
        return ok ? 0 : 1;
    }
    if (mode == "insert" && argc == 6) {
        sqlite3 *db = open();
        double seconds = 0;
        const bool ok = db && CipherBench::insertRows(db, argv[3], std::atoi(argv[4]), std::atoi(argv[5]), &seconds);
        sqlite3_close(db);
        std::printf("INSERT %.6f\n", seconds);
        return ok ? 0 : 1;
    }
    if (mode == "read") {
        CipherBench::Result r;
        const bool ok = CipherBench::readRound(open, &r);
        std::printf("READ %.6f %.6f %.6f\n", r.newestMs, r.countMs, r.scanMs);
        return ok ? 0 : 1;
    }
    return 64;
}

// The cipher benchmark's workload on Debian's SQLCipher, for comparison with the page cipher (bench_cipher runs
// this program and prints the ratios). SQLCipher exports the same symbols as libsqlite3, so this executable
// links SQLCipher and nothing else of the project.
//
//   sqlcipher_bench <folder> [FULL|OFF ...]
#include "CipherBenchWorkload.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: sqlcipher_bench <folder> FULL|OFF ...\n");
        return 64;
    }
    for (int i = 2; i < argc; ++i) {
        const std::string path = std::string(argv[1]) + "/sqlcipher-" + argv[i] + ".db";
        std::remove(path.c_str());
        const CipherBench::Opener open = [&]() -> sqlite3 * {
            sqlite3 *db = nullptr;
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
                return nullptr;
            // SQLCipher 3's format: 1024-byte pages, AES-256-CBC with a random IV and an HMAC per page.
            sqlite3_key(db, "pfbtmqe", 7);
            sqlite3_exec(db, "PRAGMA cipher_page_size = 1024", nullptr, nullptr, nullptr);
            return db;
        };
        CipherBench::Result result;
        if (!CipherBench::run(open, argv[i], &result))
            return 1;
        CipherBench::print("sqlcipher", argv[i], result);
        std::remove(path.c_str());
    }
    return 0;
}

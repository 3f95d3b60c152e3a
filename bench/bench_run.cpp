// SPDX-License-Identifier: Apache-2.0
// Times the batch side by side: the floor (the same SQL reads and page writes,
// nothing composed), a headless MetaFile run, a PDF run, a ReportLab script
// drawing the same pages from the same database (when installed) and the
// MetaFile run against a throw-away PostgreSQL server. The data is built once;
// the cases alternate over several rounds and the table shows each figure's
// median with its least and greatest value, wall time beside CPU time (the
// module works on several threads, ReportLab on one).
//
//   bench_run INVOICES [ROUNDS] [--memory | --tmpfs]
//
// --tmpfs keeps the company, the outputs and every run's temporary files in
// memory (/dev/shm), for the time the work takes without a disk.
// --memory times the MetaFile run alone, for its peak memory at hundreds of
// thousands of invoices: without the logo, so that the pages (9 KB instead of
// 128 KB) fit on the disk, and without PostgreSQL.
//
// Then one invoice, as a person prints it, beside the start of `vta51
// --version`: each process started directly (no GNU time between), the cases
// in turn over many rounds, wall time from start to exit. The runs keep the
// fonts' measures and the logo's pixels in a cache folder of the benchmark's
// own, as a person's runs keep them in theirs; the cold rows start each run
// with an empty one.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <QGuiApplication>

#include "bench/company.h"
#include "host/database.h"
#include "host/schema.h"
#include "tests/support/pg_cluster.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

[[noreturn]] void die(const std::string& what) {
    std::fprintf(stderr, "bench_run: %s\n", what.c_str());
    std::exit(1);
}

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Sample {
    double seconds = 0;
    double cpu_seconds = 0;  // user and system, of the process and what it waited for
    long peak_kb = 0;
};

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; }

// Runs argv with its output in log; the time is the wall time from fork to
// exit, the CPU time that of GNU time and all it waited for. The peak resident set comes from GNU time, a small process: a child
// forked from this one would count this process's pages as its own.
Sample run(const std::vector<std::string>& command, const fs::path& log) {
    const fs::path peak_file = log.string() + ".peak";
    std::vector<std::string> argv{"/usr/bin/time", "-f", "%M", "-o", peak_file.string()};
    argv.insert(argv.end(), command.begin(), command.end());
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) die("fork");
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, STDOUT_FILENO);
        ::dup2(fd, STDERR_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) die("wait4");
    Sample s;
    s.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    s.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die(command[0] + " failed:\n" + read_all(log).substr(0, 2000));
    std::ifstream(peak_file) >> s.peak_kb;
    return s;
}

struct Case {
    Case(std::string n, std::vector<std::string> a, fs::path o)
        : name(std::move(n)), argv(std::move(a)), output(std::move(o)) {}
    std::string name;
    std::vector<std::string> argv;
    fs::path output;     // a folder emptied before each run, or a file
    int pages = 0;
    std::uintmax_t bytes = 0;
    std::vector<Sample> samples;

    // The median, least and greatest of one figure of the samples.
    struct Spread {
        double median = 0, min = 0, max = 0;
    };
    Spread spread(double Sample::*figure) const {
        std::vector<double> t;
        for (const Sample& s : samples) t.push_back(s.*figure);
        std::sort(t.begin(), t.end());
        if (t.empty()) return {};
        return {t[t.size() / 2], t.front(), t.back()};
    }
    double median() const { return spread(&Sample::seconds).median; }
    double cpu_median() const { return spread(&Sample::cpu_seconds).median; }
    long peak_kb() const {
        long p = 0;
        for (const Sample& s : samples) p = std::max(p, s.peak_kb);
        return p;
    }
};

void clear_output(const fs::path& p) {
    if (fs::is_directory(p)) {
        for (const auto& e : fs::directory_iterator(p)) fs::remove_all(e.path());
    } else {
        fs::remove(p);
    }
}

std::vector<fs::path> page_files(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".wmf") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

bool have(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::vector<std::string> vta51(const std::string& source, std::initializer_list<std::string> rest) {
    std::vector<std::string> argv{VTA51_COMMAND, "imprimir", "--sin-ventanas", "--bd", source, "--compania",
                                  "01", "--usuario", "bench", "--todas"};
    argv.insert(argv.end(), rest);
    return argv;
}

// Milliseconds from starting argv to its exit, its output thrown away. A
// failed run ends the benchmark: a latency of a run that did not print is none.
double latency_ms(const std::vector<std::string>& command) {
    std::vector<char*> args;
    for (const std::string& a : command) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) die("posix_spawn " + command[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) die("waitpid");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die(command[0] + " " + command[1] + " failed");
    return ms;
}

struct Latency {
    std::string name;
    std::vector<std::string> argv;
    bool cold = false;  // an empty cache folder for every run
    std::vector<double> ms;
};

// One invoice to MetaFile and to a PDF beside `vta51 --version`.
void one_invoice(const fs::path& dir, const fs::path& logo, int rounds) {
    const std::string database = (dir / "una.db").string();
    {
        if (auto created = vta::create_company_database(database); !created) die(created.error().message);
        auto db = vta::db::open_database(database, vta::db::OpenMode::read_write);
        if (!db) die(db.error().message);
        if (auto filled = vta::bench::fill_company(**db, 1, logo); !filled) die(filled.error().message);
    }
    fs::create_directories(dir / "una-wmf");
    const auto metafile = vta51(database, {"--destino", "MetaFile", "--archivo", (dir / "una-wmf/f").string()});
    const auto pdf = vta51(database, {"--pdf", (dir / "una.pdf").string()});
    std::vector<Latency> cases{{"--version", {VTA51_COMMAND, "--version"}, false, {}},
                               {"MetaFile, one invoice", metafile, false, {}},
                               {"PDF, one invoice", pdf, false, {}},
                               {"MetaFile, one invoice, cold cache", metafile, true, {}},
                               {"PDF, one invoice, cold cache", pdf, true, {}}};
    const fs::path cold = dir / "cold-cache";
    latency_ms(metafile);  // the warm cases' cache as a person's earlier run left it
    const int samples = std::max(30, rounds * 10);
    for (int r = 0; r < samples; ++r) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            Latency& c = cases[(k + static_cast<std::size_t>(r)) % cases.size()];
            if (c.cold) {
                fs::remove_all(cold);
                ::setenv("XDG_CACHE_HOME", cold.c_str(), 1);
            }
            c.ms.push_back(latency_ms(c.argv));
            if (c.cold) ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        }
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double start = median(cases[0].ms);
    std::printf("\nOne invoice, %d runs of each (median, least and greatest; x start: the median over --version's)\n\n",
                samples);
    std::printf("| case | ms | min-max | x start |\n|---|---|---|---|\n");
    for (const Latency& c : cases) {
        const double m = median(c.ms);
        std::printf("| %s | %.1f | %.1f-%.1f | %.2f |\n", c.name.c_str(), m, *std::min_element(c.ms.begin(), c.ms.end()),
                    *std::max_element(c.ms.begin(), c.ms.end()), m / start);
    }
}

// Round trips to the server: every send of the client, counted by strace.
std::optional<long> server_sends(const std::vector<std::string>& argv, const fs::path& dir) {
    if (!have("strace -V")) return std::nullopt;
    std::vector<std::string> traced{"strace", "-f", "-c", "-e", "trace=sendto,sendmsg", "-o",
                                    (dir / "strace.txt").string()};
    traced.insert(traced.end(), argv.begin(), argv.end());
    run(traced, dir / "strace.log");
    std::ifstream in(dir / "strace.txt");
    long sends = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string x; words >> x;) w.push_back(x);
        // % time, seconds, usecs/call, calls, [errors,] syscall
        if (w.size() >= 5 && (w.back() == "sendto" || w.back() == "sendmsg")) sends += std::atol(w[3].c_str());
    }
    return sends;
}

}  // namespace

int main(int argc, char** argv) {
    const int invoices = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : (invoices >= 10000 ? 3 : 5);
    const std::string mode = argc > 3 ? argv[3] : "";
    const bool memory = mode == "--memory", tmpfs = mode == "--tmpfs";
    if (invoices <= 0 || rounds <= 0 || (argc > 3 && !memory && !tmpfs) || argc > 4)
        die("usage: bench_run [INVOICES] [ROUNDS] [--memory | --tmpfs]");
    if (!fs::exists("/usr/bin/time")) die("GNU time measures the peak memory: run bench/setup first");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    const fs::path dir =
        (tmpfs ? fs::path("/dev/shm") : fs::temp_directory_path()) / ("vta51-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    if (tmpfs) ::setenv("TMPDIR", "/dev/shm", 1);
    ::setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    const std::string database = (dir / "empresa.db").string();
    const fs::path logo = dir / "logo.png";
    {
        int qt_argc = 1;
        char name[] = "bench_run";
        char* qt_argv[] = {name, nullptr};
        QGuiApplication app(qt_argc, qt_argv);
        if (auto drawn = vta::bench::draw_logo(logo); !drawn) die(drawn.error().message);
    }
    std::printf("Building %d invoices in %s ...\n", invoices, dir.c_str());
    std::fflush(stdout);
    {
        if (auto created = vta::create_company_database(database); !created) die(created.error().message);
        auto db = vta::db::open_database(database, vta::db::OpenMode::read_write);
        if (!db) die(db.error().message);
        if (auto filled = vta::bench::fill_company(**db, invoices, memory ? fs::path() : logo); !filled)
            die(filled.error().message);
    }

    // PostgreSQL: the same company on a throw-away server.
    std::string pg_source;
    vta::test::PgCluster* cluster = nullptr;
    if (!memory && vta::test::PgCluster::binaries_found()) {
        cluster = vta::test::PgCluster::shared();
        if (!cluster) die("PostgreSQL: " + vta::test::PgCluster::start_error());
        pg_source = cluster->uri(cluster->create_database());
        if (auto created = vta::create_company_database(pg_source); !created) die(created.error().message);
        auto db = vta::db::open_database(pg_source, vta::db::OpenMode::read_write);
        if (!db) die(db.error().message);
        if (auto filled = vta::bench::fill_company(**db, invoices, logo); !filled) die(filled.error().message);
    }

    for (const char* sub : {"floor", "wmf", "pg"}) fs::create_directories(dir / sub);
    std::vector<Case> cases;
    cases.push_back({"floor", {}, dir / "floor"});
    cases.push_back({"MetaFile", vta51(database, {"--destino", "MetaFile", "--archivo", (dir / "wmf/f").string()}),
                     dir / "wmf"});
    if (!memory) cases.push_back({"PDF", vta51(database, {"--pdf", (dir / "out.pdf").string()}), dir / "out.pdf"});
    const bool reportlab = !memory && have("/usr/bin/python3 -c 'import reportlab'");
    if (reportlab)
        cases.push_back({"ReportLab", {"/usr/bin/python3", BENCH_SOURCE_DIR "/reportlab_invoices.py", database,
                                       (dir / "reportlab.pdf").string(), (dir / "reportlab.pages").string()},
                         dir / "reportlab.pdf"});
    if (!pg_source.empty())
        cases.push_back({"MetaFile PostgreSQL",
                         vta51(pg_source, {"--destino", "MetaFile", "--archivo", (dir / "pg/f").string()}),
                         dir / "pg"});

    // A first MetaFile run gives the pages the floor writes and the PostgreSQL run must equal.
    run(cases[1].argv, dir / "wmf.log");
    std::vector<fs::path> pages = page_files(dir / "wmf");
    {
        std::ofstream sizes(dir / "sizes.txt");
        for (const fs::path& p : pages) sizes << fs::file_size(p) << '\n';
    }
    cases[0].argv = {BENCH_FLOOR_COMMAND, database, (dir / "sizes.txt").string(), (dir / "floor").string()};

    for (int r = 0; r < rounds; ++r) {
        for (std::size_t k = 0; k < cases.size(); ++k) {
            Case& c = cases[(k + static_cast<std::size_t>(r)) % cases.size()];
            clear_output(c.output);
            // What the case before left for the disk is written out now, not
            // during this case: a run's sync would pay for it.
            ::sync();
            c.samples.push_back(run(c.argv, dir / (std::to_string(k) + ".log")));
        }
        std::fprintf(stderr, "round %d of %d\r", r + 1, rounds);
    }
    std::fprintf(stderr, "\n");

    // Pages and bytes of each case's last run.
    for (Case& c : cases) {
        if (fs::is_directory(c.output)) {
            const std::vector<fs::path> files = page_files(c.output);
            c.pages = static_cast<int>(files.size());
            for (const fs::path& f : files) c.bytes += fs::file_size(f);
        } else {
            c.pages = static_cast<int>(pages.size());
            c.bytes = fs::file_size(c.output);
        }
    }
    std::optional<std::uintmax_t> reportlab_plain_bytes;
    if (reportlab) {
        std::ifstream in(dir / "reportlab.pages");
        in >> cases[3].pages;
        std::vector<std::string> plain = cases[3].argv;
        plain.back() = (dir / "reportlab-plain.pages").string();
        plain[3] = (dir / "reportlab-plain.pdf").string();
        plain.push_back("--without-a85");
        run(plain, dir / "reportlab-plain.log");
        reportlab_plain_bytes = fs::file_size(plain[3]);
    }

    const double floor_s = cases[0].median(), floor_cpu = cases[0].cpu_median();
    const double reportlab_s = reportlab ? cases[3].median() : 0;
    std::printf("\n%d invoices, %d pages, %d rounds (median, least and greatest)%s%s\n\n", invoices,
                static_cast<int>(pages.size()), rounds, memory ? ", without the logo" : "",
                tmpfs ? ", files in memory (tmpfs)" : "");
    std::printf("| case | time s | min-max | CPU s | min-max | invoices/s | pages/s | KB/page | peak RSS MB | x floor | "
                "CPU x floor | x ReportLab |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const Case& c : cases) {
        const Case::Spread wall = c.spread(&Sample::seconds), cpu = c.spread(&Sample::cpu_seconds);
        const double t = wall.median;
        char vs_rl[32] = "-";
        if (reportlab) std::snprintf(vs_rl, sizeof vs_rl, "%.2f", t / reportlab_s);
        std::printf("| %s | %.3f | %.3f-%.3f | %.3f | %.3f-%.3f | %.0f | %.0f | %.2f | %.1f | %.2f | %.2f | %s |\n",
                    c.name.c_str(), t, wall.min, wall.max, cpu.median, cpu.min, cpu.max, invoices / t, c.pages / t,
                    c.pages ? c.bytes / 1024.0 / c.pages : 0.0, c.peak_kb() / 1024.0, t / floor_s,
                    cpu.median / floor_cpu, vs_rl);
    }
    if (reportlab_plain_bytes)
        std::printf("\nReportLab without ASCII85 (useA85 = 0): %.2f KB/page\n",
                    static_cast<double>(*reportlab_plain_bytes) / 1024.0 / cases[3].pages);

    if (!pg_source.empty()) {
        const Case& pg = cases.back();
        const std::vector<fs::path> pg_pages = page_files(dir / "pg");
        bool same = pg_pages.size() == pages.size();
        for (std::size_t i = 0; same && i < pages.size(); ++i) same = read_all(pages[i]) == read_all(pg_pages[i]);
        std::printf("\nPostgreSQL: %.2f x the SQLite MetaFile run; pages %s SQLite's", pg.median() / cases[1].median(),
                    same ? "byte-identical to" : "DIFFER from");
        if (const auto sends = server_sends(pg.argv, dir)) {
            std::printf("; %ld round trips, %.2f per invoice", *sends, static_cast<double>(*sends) / invoices);
        }
        std::printf("\n");
        if (!same) return 1;
    }
    if (!memory) one_invoice(dir, logo, rounds);
    // BENCH_KEEP=1 leaves the company and the outputs, for a profiler.
    if (std::getenv("BENCH_KEEP")) std::printf("Kept %s\n", dir.c_str());
    else fs::remove_all(dir);
    return 0;
}

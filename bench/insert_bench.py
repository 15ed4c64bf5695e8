#!/usr/bin/python3
"""Insert benchmark, side by side in one run: the same 50 000-row,
12-column table of the test OCI library converted by the `quarlen` program
and inserted by bench/libmongoc_insert (the C driver, unordered bulk writes
of 1 000, reading the same SQLite file itself), against mongo-java-server
1.47.0 and FerretDB 1.24.2 over SQLite. Prints per server the rates, the
ratio quarlen / libmongoc, the CPU time per row of each, and quarlen's peak
memory at two row counts (it must not grow with the row count). quarlen
also runs the whole table with parallel=N for each N of
QUARLEN_BENCH_PARALLEL (default "1 2 4"; empty: none), in the same turns, with
its rate, CPU time per row and peak memory against the single stream's.

  /usr/bin/python3 bench/insert_bench.py BUILD_DIR [ROWS] [quarlen parameter]...

BUILD_DIR is a build configured with -DQUARLEN_BUILD_TESTS=ON and
-DQUARLEN_BUILD_BENCH=ON (a Release build gives the figures worth recording):
it holds `quarlen`, tests/libquarlen_fake_oci.so and bench/libmongoc_insert.
Extra arguments go to quarlen, for example mongo_batch_size=1 for the
one-insert-per-row behaviour. The machine may be shared: the two sides take
turns QUARLEN_BENCH_ROUNDS times (default 3) and the medians are printed,
with the ratio of each turn. The servers come from the peer cache that
scripts/install_peers.sh fills.
"""
import os
import subprocess
import sys
import tempfile
import time

from e2e_bench import (COLUMNS, free_port, make_table, peers_dir, run_quarlen,
                       run_quarlen_session, start_peer, start_server)


def start_ferretdb(folder):
    state = os.path.join(folder, "ferretdb")
    os.makedirs(state)
    port = free_port()
    program = os.path.join(peers_dir(), "ferretdb-1.24.2", "bin", "ferretdb")
    server = start_peer([program, "--handler=sqlite", "--sqlite-url=file:" + state + "/",
                         "--state-dir=" + state, "--listen-addr=127.0.0.1:%d" % port,
                         "--debug-addr=-", "--telemetry=disable", "--log-level=warn"],
                        port, "FerretDB 1.24.2")
    return server, port


def run_libmongoc(build, folder, port, collection, rows):
    """Returns (seconds, CPU seconds) of the C program over the first `rows` rows."""
    command = [os.path.join(build, "bench", "libmongoc_insert"), os.path.join(folder, "SCOTT.db"),
               "WIDE", "mongodb://127.0.0.1:%d/" % port, "bench", collection, str(rows)]
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.PIPE)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.monotonic() - start
    output = process.stdout.read().decode()
    if os.waitstatus_to_exitcode(status) != 0 or output.strip() != "rows %d" % rows:
        raise SystemExit("libmongoc_insert failed: " + output)
    return seconds, usage.ru_utime + usage.ru_stime


def run_sliced(build, folder, port, collection, slices, extra):
    """quarlen over the whole table (no row window, which is read as one
    stream) in `slices` slices; returns (seconds, peak KiB, CPU seconds)."""
    text = ("[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
            "DestType=MongoCollection\nSourceSchema=SCOTT\nSourceTable=WIDE\nCollection=%s\n"
            "LoadType=Replace\nDestFields=%s\n" % (collection, COLUMNS))
    return run_quarlen_session(build, folder, port, collection, text,
                               list(extra) + ["parallel=%d" % slices])


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def print_sliced(rows, single, sliced):
    """The rate, CPU and peak of each slice count beside parallel=1's (the
    windowed single stream's when parallel=1 did not run)."""
    base_runs = sliced.get(1, single)
    base = median(r[0] for r in base_runs)
    base_peak = max(r[2] for r in base_runs)
    for slices, runs in sorted(sliced.items()):
        seconds, cpu = median(r[0] for r in runs), median(r[1] for r in runs)
        peak = max(r[2] for r in runs)
        print("  quarlen parallel=%d:        %10.0f rows/s  (%.2f s, %.2fx parallel=1, "
              "CPU %.1f us/row, peak %d KiB = %.2fx)"
              % (slices, rows / seconds, seconds, base / seconds, cpu / rows * 1e6, peak,
                 peak / base_peak))


def measure(name, server, port, build, folder, rows, extra, rounds, parallel):
    """The sides take turns `rounds` times; each figure is the median."""
    c_runs, q_runs, sliced = [], [], {n: [] for n in parallel}
    try:
        # Each run writes into a collection of its own. A first pass warms
        # the server (the JVM compiles its hot paths), so that neither side
        # alone pays for a cold server.
        run_libmongoc(build, folder, port, "warm_up", rows // 5)
        for turn in range(rounds):
            c_runs.append(run_libmongoc(build, folder, port, "c_%d" % turn, rows))
            seconds, peak, cpu = run_quarlen(build, folder, port, "q_%d" % turn, rows, extra)
            q_runs.append((seconds, cpu, peak))
            for slices in parallel:
                seconds, peak, cpu = run_sliced(build, folder, port, "p%d_%d" % (slices, turn),
                                                slices, extra)
                sliced[slices].append((seconds, cpu, peak))
        _, small_peak, _ = run_quarlen(build, folder, port, "q_small", rows // 5, extra)
    finally:
        server.kill()
        server.wait()

    seconds, cpu = median(r[0] for r in q_runs), median(r[1] for r in q_runs)
    peak = max(r[2] for r in q_runs)
    c_seconds, c_cpu = median(r[0] for r in c_runs), median(r[1] for r in c_runs)
    ours, theirs = rows / seconds, rows / c_seconds
    print("%s, %d rows of 12 columns, median of %d turns%s"
          % (name, rows, rounds, (" (" + " ".join(extra) + ")") if extra else ""))
    print("  quarlen (whole process):   %10.0f rows/s  (%.2f s, CPU %.1f us/row)"
          % (ours, seconds, cpu / rows * 1e6))
    print("  libmongoc bulk x 1000:     %10.0f rows/s  (%.2f s, CPU %.1f us/row)"
          % (theirs, c_seconds, c_cpu / rows * 1e6))
    print("  ratio quarlen / libmongoc: %10.2f  (per turn: %s)"
          % (ours / theirs, " ".join("%.2f" % (c[0] / q[0]) for c, q in zip(c_runs, q_runs))))
    print("  quarlen peak memory:       %d KiB for %d rows, %d KiB for %d rows"
          % (peak, rows, small_peak, rows // 5))
    print_sliced(rows, q_runs, sliced)
    sys.stdout.flush()


def main():
    build = os.path.abspath(sys.argv[1])
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 50000
    extra = sys.argv[3:]
    rounds = int(os.environ.get("QUARLEN_BENCH_ROUNDS", "3"))
    parallel = [int(n) for n in os.environ.get("QUARLEN_BENCH_PARALLEL", "1 2 4").split()]
    with tempfile.TemporaryDirectory(prefix="quarlen-insert-bench.") as folder:
        make_table(folder, rows)
        server, port = start_server()
        measure("mongo-java-server 1.47.0", server, port, build, folder, rows, extra, rounds,
                parallel)
        server, port = start_ferretdb(folder)
        measure("FerretDB 1.24.2", server, port, build, folder, rows, extra, rounds, parallel)


if __name__ == "__main__":
    main()

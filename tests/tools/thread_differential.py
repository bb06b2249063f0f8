#!/usr/bin/env python3
"""Random models run on several numbers of step threads, compared byte for byte.

    thread_differential.py KORVALE RUNDIR [SEEDS]

Each seed makes one model script: networks of synchan, hebbsynchan and
facsynchan cells (passive or with HH channels) joined by planarconnect,
passive compartments that read each other's potentials, cables under the
Hines solver in chanmodes 0 to 4, randomspike and pulsegen sources, an
asc_file, a spikehistory and a diskio output, messages added and deleted and
elements deleted between steps, and a schedule drawn from several that mix
object types in one pass (the whole tree in one PROCESS pass among them).
The model is run on one thread, then on 2, 4 and 8 threads, and on those
again with KORVALE_SHARED_RUN_MIN=1; every run's standard output, standard
error and written files must equal the one-thread run's byte for byte.

SEEDS is a list of numbers and ranges, "0-39" or "3,7,100-120"; the
environment variable KORVALE_DIFF_SEEDS, when set, stands for it, so that
more seeds can be run by hand. KORVALE_DIFF_JOBS sets how many models run
at once (default 2). Exit status 1 when any run differs; each difference
is printed with the seed, and the seed's folder in RUNDIR is kept.
"""

import concurrent.futures
import os
import random
import shutil
import subprocess
import sys

CONFIGS = [(1, None), (2, None), (4, None), (8, None), (2, 1), (4, 1), (8, 1)]

HH_NA = ("Ek 0.05 Gbar {g} Xpower 3 Ypower 1 "
         "X_alpha_FORM 3 X_alpha_A -1e5 X_alpha_B -0.01 X_alpha_V0 -0.04 "
         "X_beta_FORM 1 X_beta_A 4e3 X_beta_B -0.018 X_beta_V0 -0.065 "
         "Y_alpha_FORM 1 Y_alpha_A 70 Y_alpha_B -0.02 Y_alpha_V0 -0.065 "
         "Y_beta_FORM 2 Y_beta_A 1e3 Y_beta_B -0.01 Y_beta_V0 -0.035")
HH_K = ("Ek -0.077 Gbar {g} Xpower 4 Ypower 0 "
        "X_alpha_FORM 3 X_alpha_A -1e4 X_alpha_B -0.01 X_alpha_V0 -0.055 "
        "X_beta_FORM 1 X_beta_A 125 X_beta_B -0.08 X_beta_V0 -0.065")

# The shipped schedule, by class.
CLASS_TASKS = [
    "/##[CLASS=device]",
    "/##[CLASS=buffer][CLASS!=device]",
    "/##[CLASS=projection][CLASS!=device][CLASS!=buffer]",
    "/##[CLASS=gate][CLASS!=device][CLASS!=buffer][CLASS!=projection]",
    "/##[CLASS=channel][CLASS!=device][CLASS!=buffer][CLASS!=projection][CLASS!=gate]",
    "/##[CLASS=segment][CLASS!=device][CLASS!=buffer][CLASS!=projection][CLASS!=gate][CLASS!=channel]"
    "[CLASS!=membrane][CLASS!=concentration]",
    "/##[CLASS=hsolver][CLASS!=device][CLASS!=buffer][CLASS!=projection][CLASS!=gate][CLASS!=channel]"
    "[CLASS!=segment][CLASS!=membrane][CLASS!=concentration]",
    "/##[CLASS!=device][CLASS!=buffer][CLASS!=projection][CLASS!=gate][CLASS!=channel][CLASS!=segment]"
    "[CLASS!=membrane][CLASS!=concentration][CLASS!=hsolver]",
]


def parse_seeds(text):
    seeds = []
    for part in text.replace(" ", ",").split(","):
        if not part:
            continue
        if "-" in part:
            a, b = part.split("-", 1)
            seeds.extend(range(int(a), int(b) + 1))
        else:
            seeds.append(int(part))
    return seeds


class Model:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.lines = []
        self.nets = []      # (path, cells, synapse type, with hh)
        self.cables = []    # (path, compartments, chanmode)
        self.plain = None   # passive cross-reading compartments: (path, count)

    def w(self, line):
        self.lines.append(line)

    def f(self, lo, hi):
        return "%.6g" % self.r.uniform(lo, hi)

    def network(self, name):
        r = self.r
        n = r.choice([40, 120, 300, 600, 900])
        syn = r.choice(["synchan", "synchan", "hebbsynchan", "facsynchan"])
        hh = r.random() < 0.4
        lib = "/lib_" + name
        self.w("create neutral %s" % lib)
        self.w("create compartment %s/c" % lib)
        self.w("setfield %s/c Rm %s Cm 1e-10 Em -0.07 initVm %s" % (lib, self.f(5e7, 2e8), self.f(-0.075, -0.06)))
        if hh:
            self.w("create hh_channel %s/c/Na" % lib)
            self.w("setfield %s/c/Na %s" % (lib, HH_NA.format(g=self.f(0.8e-5, 1.5e-5))))
            self.w("create hh_channel %s/c/K" % lib)
            self.w("setfield %s/c/K %s" % (lib, HH_K.format(g=self.f(2e-6, 5e-6))))
            for ch in ("Na", "K"):
                self.w("addmsg %s/c %s/c/%s VOLTAGE Vm" % (lib, lib, ch))
                self.w("addmsg %s/c/%s %s/c CHANNEL Gk Ek" % (lib, ch, lib))
        self.w("create %s %s/c/syn" % (syn, lib))
        self.w("setfield %s/c/syn Ek 0 tau1 %s tau2 %s gmax %s" %
               (lib, self.f(5e-4, 1.5e-3), self.f(2e-3, 5e-3), self.f(1e-9, 6e-9)))
        if syn == "facsynchan":
            self.w("setfield %s/c/syn fac_depr_on 1 fac_per_spike 0.2 fac_tau 0.01 depr_per_spike 0.1 depr_tau 0.02"
                   % lib)
        if syn == "hebbsynchan":
            self.w("setfield %s/c/syn change_weights 1 weight_change_rate 5 min_weight 0 max_weight 4" % lib)
        if syn == "synchan" and r.random() < 0.3:
            # Random activation: a step that draws numbers, sent back to
            # the main thread.
            self.w("setfield %s/c/syn frequency %s" % (lib, self.f(5, 50)))
        self.w("addmsg %s/c %s/c/syn VOLTAGE Vm" % (lib, lib))
        self.w("addmsg %s/c/syn %s/c CHANNEL Gk Ek" % (lib, lib))
        self.w("create spikegen %s/c/spk" % lib)
        thresh = "0" if hh else self.f(-0.055, -0.05)
        self.w("setfield %s/c/spk thresh %s abs_refract %s output_amp 1" % (lib, thresh, self.f(1e-3, 4e-3)))
        self.w("addmsg %s/c %s/c/spk INPUT Vm" % (lib, lib))
        self.w("disable %s" % lib)
        net = "/" + name
        self.w("create neutral %s" % net)
        self.w("copy %s/c %s/c[0] -repeat %d" % (lib, net, n))
        step = r.choice([3, 7, 25])
        self.w("for (k = 0; k < %d; k = k + %d)" % (n, step))
        self.w("  setfield %s/c[{k}] inject {(%s + %s * (k %% 13) / 13.0) * 1e-9}" %
               (net, self.f(0.2, 0.5), self.f(0.1, 0.4)))
        self.w("end")
        self.w("randseed %d" % r.randrange(1, 100000))
        self.w("planarconnect %s/c[]/spk %s/c[]/syn -sourcemask box -1 -1 1 1 -destmask box -1 -1 1 1 "
               "-probability %s" % (net, net, r.choice(["0.02", "0.05", "0.1"])))
        delay = r.choice(["0", "0", "1e-4", "5e-4"])
        self.w("syndelay %s/c[]/syn %s" % (net, delay))
        self.nets.append((net, n, syn, hh))

    def plain_compartments(self):
        r = self.r
        n = r.choice([20, 200, 700])
        self.w("create neutral /p")
        self.w("for (k = 0; k < %d; k = k + 1)" % n)
        self.w("  create compartment /p/c[{k}]")
        self.w("  setfield /p/c[{k}] Rm 1e8 Cm 1e-10 Ra 1e7 Em -0.065 initVm {-0.065 + 0.0001 * (k % 11)}")
        self.w("end")
        # Cross reads between compartments of the group, either way round.
        for _ in range(r.randrange(3, 30)):
            a, b = r.randrange(n), r.randrange(n)
            if a == b:
                continue
            self.w("addmsg /p/c[%d] /p/c[%d] AXIAL Vm" % (a, b))
            self.w("addmsg /p/c[%d] /p/c[%d] RAXIAL Ra Vm" % (b, a))
        self.w("setfield /p/c[0] inject 2e-10")
        self.plain = ("/p", n)

    def cable(self, name):
        r = self.r
        n = r.choice([10, 80, 600])
        mode = r.randrange(0, 5)
        cab = "/" + name
        self.w("create neutral %s" % cab)
        self.w("for (k = 0; k < %d; k = k + 1)" % n)
        self.w("  create compartment %s/c[{k}]" % cab)
        self.w("  setfield %s/c[{k}] Rm 1e9 Cm 1e-11 Ra 1e8 Em -0.065 initVm -0.065" % cab)
        # hh_channels compile in chanmodes 0 and 1 only: a cable of higher
        # modes is passive.
        channels = r.randrange(2) if mode < 2 else None
        if channels == 0:
            self.w("  create hh_channel %s/c[{k}]/g" % cab)
            self.w("  setfield %s/c[{k}]/g Ek {-0.09 + 0.0003 * k} Gbar {1e-10 * (1 + (k %% 7))} Xpower 0 Ypower 0"
                   % cab)
            self.w("  addmsg %s/c[{k}]/g %s/c[{k}] CHANNEL Gk Ek" % (cab, cab))
            self.w("  addmsg %s/c[{k}] %s/c[{k}]/g VOLTAGE Vm" % (cab, cab))
        elif channels == 1:
            self.w("  create hh_channel %s/c[{k}]/Na" % cab)
            self.w("  setfield %s/c[{k}]/Na %s" % (cab, HH_NA.format(g="1.2e-7")))
            self.w("  create hh_channel %s/c[{k}]/K" % cab)
            self.w("  setfield %s/c[{k}]/K %s" % (cab, HH_K.format(g="3.6e-8")))
            for ch in ("Na", "K"):
                self.w("  addmsg %s/c[{k}] %s/c[{k}]/%s VOLTAGE Vm" % (cab, cab, ch))
                self.w("  addmsg %s/c[{k}]/%s %s/c[{k}] CHANNEL Gk Ek" % (cab, ch, cab))
        self.w("  if (k > 0)")
        self.w("    addmsg %s/c[{k - 1}] %s/c[{k}] AXIAL Vm" % (cab, cab))
        self.w("    addmsg %s/c[{k}] %s/c[{k - 1}] RAXIAL Ra Vm" % (cab, cab))
        self.w("  end")
        self.w("end")
        self.w("setfield %s/c[0] inject %s" % (cab, self.f(1e-10, 4e-10)))
        # A synapse and a spike source on the cable, joined to a network.
        self.w("create synchan %s/c[1]/syn" % cab)
        self.w("setfield %s/c[1]/syn Ek 0 tau1 1e-3 tau2 3e-3 gmax 2e-9" % cab)
        self.w("addmsg %s/c[1] %s/c[1]/syn VOLTAGE Vm" % (cab, cab))
        self.w("addmsg %s/c[1]/syn %s/c[1] CHANNEL Gk Ek" % (cab, cab))
        self.w("create spikegen %s/c[%d]/spk" % (cab, n - 1))
        self.w("setfield %s/c[%d]/spk thresh -0.064 abs_refract 2e-3" % (cab, n - 1))
        self.w("addmsg %s/c[%d] %s/c[%d]/spk INPUT Vm" % (cab, n - 1, cab, n - 1))
        self.cables.append((cab, n, mode))

    def solve_cables(self):
        for cab, _, mode in self.cables:
            self.w("create hsolve %s/solve" % cab)
            self.w("setfield %s/solve path %s/##[][TYPE=compartment] chanmode %d" % (cab, cab, mode))
            self.w("call %s/solve SETUP" % cab)

    def wiring(self):
        r = self.r
        for cab, n, _ in self.cables:
            if self.nets:
                net, m, _, _ = r.choice(self.nets)
                for _ in range(r.randrange(1, 20)):
                    self.w("addmsg %s/c[%d]/spk %s/c[%d]/syn SPIKE" % (cab, n - 1, net, r.randrange(m)))
                self.w("addmsg %s/c[%d]/spk %s/c[1]/syn SPIKE" % (net, r.randrange(m), cab))
        # Random sources into channels, and a pulse into a compartment and
        # a channel's activation.
        self.w("randseed %d" % r.randrange(1, 100000))
        self.w("create neutral /src")
        for k in range(r.randrange(1, 6)):
            self.w("create randomspike /src/r[%d]" % k)
            self.w("setfield /src/r[%d] rate %s abs_refract 1e-3" % (k, self.f(50, 500)))
            for net, m, _, _ in self.nets:
                for _ in range(r.randrange(1, 10)):
                    self.w("addmsg /src/r[%d] %s/c[%d]/syn SPIKE" % (k, net, r.randrange(m)))
        self.w("create pulsegen /src/pulse")
        self.w("setfield /src/pulse level1 3e-10 width1 2e-3 delay1 1e-3 baselevel 0 trig_mode 0")
        for net, m, syn, _ in self.nets:
            self.w("addmsg /src/pulse %s/c[%d] INJECT output" % (net, r.randrange(m)))
            if syn == "synchan":
                self.w("addmsg /src/pulse %s/c[%d]/syn ACTIVATION output" % (net, r.randrange(m)))
        if self.plain:
            self.w("addmsg /src/pulse /p/c[%d] INJECT output" % r.randrange(self.plain[1]))

    def outputs(self):
        r = self.r
        self.w("create neutral /out")
        self.w("create asc_file /out/asc")
        self.w("setfield /out/asc filename asc.txt leave_open 1 float_format %.9g")
        picks = []
        for net, m, _, _ in self.nets:
            for _ in range(3):
                k = r.randrange(m)
                picks.append("%s/c[%d] Vm" % (net, k))
                picks.append("%s/c[%d]/syn Gk" % (net, k))
        for cab, n, _ in self.cables:
            picks.append("%s/c[%d] Vm" % (cab, r.randrange(n)))
        if self.plain:
            picks.append("/p/c[%d] Vm" % r.randrange(self.plain[1]))
        for p in picks:
            self.w("addmsg %s /out/asc SAVE %s" % tuple(p.split()))
        self.w("create spikehistory /out/spk")
        self.w("setfield /out/spk filename spikes.txt ident_toggle 1 leave_open 1")
        for net, _, _, _ in self.nets:
            self.w("addmsg %s/c[]/spk /out/spk SPIKESAVE" % net)
        self.w("addmsg /src/r[] /out/spk SPIKESAVE")
        for cab, n, _ in self.cables:
            self.w("addmsg %s/c[%d]/spk /out/spk SPIKESAVE" % (cab, n - 1))
        if r.random() < 0.7 and picks:
            self.w("create diskio /out/d -filename out.fmt -accessmode w -fileformat FMT1")
            for p in picks[:4]:
                self.w("addmsg %s /out/d SAVE %s" % tuple(p.split()))

    def schedule(self):
        r = self.r
        kind = r.randrange(5)
        self.w("// schedule %d" % kind)
        self.w("deletetasks")
        self.w("addtask Simulate /##[] -action INIT")
        if kind == 0:  # the whole tree in one pass
            self.w("addtask Simulate /##[] -action PROCESS")
        elif kind == 1:  # the shipped schedule
            for t in CLASS_TASKS:
                self.w("addtask Simulate %s -action PROCESS" % t)
        elif kind == 2:  # compartments, then each cell's channel and generator interleaved
            self.w("addtask Simulate /##[TYPE=compartment] -action PROCESS")
            for net, _, _, _ in self.nets:
                self.w("addtask Simulate %s/c[]/# -action PROCESS" % net)
            self.w("addtask Simulate /##[CLASS!=segment][CLASS!=synchannel][CLASS!=spiking] -action PROCESS")
            for cab, _, _ in self.cables:
                self.w("addtask Simulate %s/##[CLASS=synchannel],%s/##[CLASS=spiking] -action PROCESS" % (cab, cab))
        elif kind == 3:  # sources and generators before the channels, in one pass
            self.w("addtask Simulate /##[CLASS=hsolver],/##[CLASS=channel] -action PROCESS")
            self.w("addtask Simulate /src/##[],/##[CLASS=spiking],/##[CLASS=synchannel],/##[TYPE=compartment] "
                   "-action PROCESS")
            self.w("addtask Simulate /out/##[] -action PROCESS")
        else:  # channels, compartments and generators per network in one pass each
            for net, _, _, _ in self.nets:
                self.w("addtask Simulate %s/##[] -action PROCESS" % net)
            self.w("addtask Simulate /##[CLASS=hsolver],/src/##[],/p/##[] -action PROCESS")
            for cab, _, _ in self.cables:
                self.w("addtask Simulate %s/##[] -action PROCESS" % cab)
            self.w("addtask Simulate /out/##[] -action PROCESS")

    def changes(self):
        """Edits between steps: messages added and deleted, elements deleted."""
        r = self.r
        if not self.nets:
            return
        net, m, _, _ = r.choice(self.nets)
        what = r.randrange(4)
        if what == 0:
            for _ in range(r.randrange(1, 30)):
                self.w("addmsg %s/c[%d]/spk %s/c[%d]/syn SPIKE" % (net, r.randrange(m), net, r.randrange(m)))
        elif what == 1:
            k = r.randrange(m)
            self.w("if ({getsyncount %s/c[%d]/syn} > 1)" % (net, k))
            self.w("  deletemsg %s/c[%d]/syn 0 -incoming" % (net, k))
            self.w("end")
        elif what == 2:
            k = r.randrange(m)
            self.w("delete %s/c[%d]/spk" % (net, k))
        else:
            k = r.randrange(m)
            self.w("addmsg %s/c[%d] %s/c[%d] INJECT Vm" % (net, k, net, r.randrange(m)))
            self.w("setfield %s/c[%d] inject %s" % (net, r.randrange(m), self.f(0.3e-9, 0.8e-9)))

    def make(self):
        r = self.r
        self.w("// korvale: a random model for the step threads' differential test")
        self.w("floatformat %0.17g")
        self.w("setclock 0 %s" % r.choice(["1e-4", "5e-5"]))
        self.w("int k")
        for i in range(r.randrange(1, 3)):
            self.network("net%d" % i)
        if r.random() < 0.6:
            self.plain_compartments()
        for i in range(r.randrange(0, 3)):
            self.cable("cab%d" % i)
        self.wiring()
        self.solve_cables()
        self.outputs()
        self.schedule()
        self.w("reset")
        for _ in range(r.randrange(1, 4)):
            self.w("step %d" % r.randrange(20, 120))
            if r.random() < 0.7:
                self.changes()
        self.w("step %d" % r.randrange(20, 80))
        # Every potential, conductance and generator state at the end.
        self.w("str e")
        self.w("foreach e ({el /##[TYPE=compartment]})")
        self.w("  echo {e} {getfield {e} Vm}")
        self.w("end")
        self.w("foreach e ({el /##[CLASS=synchannel]})")
        self.w("  echo {e} {getfield {e} Gk} {getfield {e} pending_events}")
        self.w("end")
        self.w("foreach e ({el /##[TYPE=spikegen]})")
        self.w("  echo {e} {getfield {e} lastevent}")
        self.w("end")
        return "\n".join(self.lines) + "\n"


def run(korvale, folder, threads, minimum):
    env = dict(os.environ)
    env["KORVALE_THREADS"] = str(threads)
    env.pop("KORVALE_SHARED_RUN_MIN", None)
    if minimum:
        env["KORVALE_SHARED_RUN_MIN"] = str(minimum)
    os.makedirs(folder)
    shutil.copy(os.path.join(os.path.dirname(folder), "model.k"), folder)
    p = subprocess.run([korvale, "-nosimrc", "-batch", "-notty", "-silent", "2", "model.k"], cwd=folder, env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
    files = {"(output)": p.stdout, "(status)": str(p.returncode).encode()}
    for name in sorted(os.listdir(folder)):
        if name != "model.k":
            with open(os.path.join(folder, name), "rb") as fh:
                files[name] = fh.read()
    return files


def check_seed(korvale, rundir, seed):
    folder = os.path.join(rundir, "seed%d" % seed)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "model.k"), "w") as fh:
        fh.write(Model(seed).make())
    results = {}
    for threads, minimum in CONFIGS:
        name = "t%d" % threads + ("m%d" % minimum if minimum else "")
        results[name] = run(korvale, os.path.join(folder, name), threads, minimum)
    one = results["t1"]
    problems = []
    for name, files in results.items():
        for f in sorted(set(one) | set(files)):
            if one.get(f) != files.get(f):
                problems.append("seed %d: %s differs from one thread's on %s" % (seed, f, name))
    if not problems:
        shutil.rmtree(folder)
    return seed, problems, len(one["(output)"].splitlines())


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    korvale, rundir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    seeds = parse_seeds(os.environ.get("KORVALE_DIFF_SEEDS") or (sys.argv[3] if len(sys.argv) > 3 else "0-9"))
    jobs = int(os.environ.get("KORVALE_DIFF_JOBS", "2"))
    os.makedirs(rundir, exist_ok=True)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for seed, problems, lines in pool.map(lambda s: check_seed(korvale, rundir, s), seeds):
            for p in problems:
                print(p)
            failed += bool(problems)
            if not problems:
                print("seed %d: the same on every thread count (%d lines)" % (seed, lines))
    print("%d of %d models differ between thread counts" % (failed, len(seeds)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

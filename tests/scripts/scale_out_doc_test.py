#!/usr/bin/python3
"""The cluster manifests of docs/scale_out.md, which no cluster here runs:
the Kubernetes Indexed Job parses as YAML and hands each pod its part and
its passwords, the Slurm job array hands each task its part, and every
parameter either passes is one the program knows.

  scale_out_doc_test.py QUARLEN_PROGRAM
"""
import os
import re
import subprocess
import sys
import unittest

import yaml

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRAM = None


def blocks(language):
    with open(os.path.join(ROOT, "docs", "scale_out.md"), encoding="utf-8") as doc:
        text = doc.read()
    return re.findall(r"^```" + language + r"\n(.*?)^```", text, re.S | re.M)


def known_parameters():
    usage = subprocess.run([PROGRAM, "--help"], check=True, capture_output=True, text=True).stdout
    return set(re.findall(r"^  ([a-z_]+)=", usage, re.M))


def partition_count(arguments):
    counts = [int(a.split("/")[1]) for a in arguments if a.startswith("partition=auto/")]
    return counts[0] if len(counts) == 1 else None


class ScaleOutDocTest(unittest.TestCase):
    def test_kubernetes_indexed_job(self):
        (manifest,) = blocks("yaml")
        documents = list(yaml.safe_load_all(manifest))
        kinds = {d["kind"]: d for d in documents}
        self.assertEqual(set(kinds), {"ConfigMap", "Job"})
        job = kinds["Job"]
        self.assertEqual(job["apiVersion"], "batch/v1")
        # "spec" is the Kubernetes name of an object's body.
        body = job["spec"]
        self.assertEqual(body["completionMode"], "Indexed")
        pod = body["template"]["spec"]
        self.assertEqual(pod["restartPolicy"], "Never")
        (container,) = pod["containers"]
        arguments = container["args"]
        self.assertEqual(partition_count(arguments), body["completions"])
        names = {a.split("=", 1)[0] for a in arguments}
        self.assertLessEqual(names, known_parameters())
        self.assertFalse({"oracle_password", "mongo_password"} & names)
        # The logons come from the command line, so the passwords come from the variables.
        self.assertIn("oracle_database", names)
        env = {e["name"]: e for e in container["env"]}
        for variable in ("QUARLEN_ORACLE_PASSWORD", "QUARLEN_MONGO_PASSWORD"):
            self.assertIn("secretKeyRef", env[variable]["valueFrom"], variable)
        self.assertIn("HOME", env)
        # The session file is the ConfigMap's, mounted where session= points.
        (session,) = [a.split("=", 1)[1] for a in arguments if a.startswith("session=")]
        volumes = {v["name"]: v for v in pod["volumes"]}
        mounts = {m["mountPath"]: m["name"] for m in container["volumeMounts"]}
        folder, name = os.path.split(session)
        config_map = volumes[mounts[folder]]["configMap"]["name"]
        self.assertEqual(kinds["ConfigMap"]["metadata"]["name"], config_map)
        text = kinds["ConfigMap"]["data"][name]
        self.assertIn("[Convert]", text)
        self.assertIn("LoadType=Append", text)
        self.assertEqual(volumes[mounts[env["HOME"]["value"]]].get("emptyDir"), {})

    def test_slurm_job_array(self):
        (script,) = blocks("bash")
        self.assertTrue(script.startswith("#!/bin/bash\n"))
        first, last = map(int, re.search(r"^#SBATCH --array=(\d+)-(\d+)$", script, re.M).groups())
        command = script[script.index("exec quarlen"):].replace("\\\n", " ")
        arguments = command.split()[2:]
        self.assertEqual(partition_count(arguments), last - first + 1)
        names = {a.split("=", 1)[0] for a in arguments}
        self.assertLessEqual(names, known_parameters())
        self.assertIn("oracle_database", names)
        for variable in ("QUARLEN_ORACLE_PASSWORD", "QUARLEN_MONGO_PASSWORD"):
            self.assertRegex(script, r"(?m)^export " + variable + "=", variable)
        # bash itself reads the script.
        subprocess.run(["bash", "-n"], input=script, check=True, text=True)


if __name__ == "__main__":
    PROGRAM = sys.argv.pop(1)
    unittest.main()

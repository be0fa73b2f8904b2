#!/usr/bin/env python3
"""Checks the Kubernetes Indexed Job that ships in deploy/: parsed as the
cluster would parse it, each pod's command is expanded by a real shell for
every completion index, and the argument vectors must give every range of
the job exactly once, the session the ConfigMap holds, and no password."""
import configparser
import subprocess
import sys

import yaml


def fail(message):
    print("FAILED: " + message)
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def arguments_of(container, index):
    """The stilbrook argument vector the container's shell command gives."""
    expect(container["command"] == ["/bin/sh", "-c"], "the pod runs its line through /bin/sh -c")
    line = container["args"][0]
    expect(line.startswith("exec stilbrook "), "the line ends in stilbrook itself (exec)")
    script = 'stilbrook() { printf "%s\\n" "$@"; }\n' + line[len("exec "):]
    out = subprocess.run(["/bin/sh", "-c", script], env={"JOB_COMPLETION_INDEX": str(index), "PATH": "/usr/bin:/bin"},
                         capture_output=True, text=True, check=True).stdout
    return dict(argument.split("=", 1) for argument in out.splitlines())


def main(path):
    with open(path, encoding="utf-8") as file:
        documents = [d for d in yaml.safe_load_all(file) if d]
    kinds = {d["kind"]: d for d in documents}
    expect(set(kinds) == {"ConfigMap", "Job"}, "the file holds a ConfigMap and a Job")
    job = kinds["Job"]
    wanted = job["spec"]
    expect(job["apiVersion"] == "batch/v1", "a batch/v1 Job")
    expect(wanted["completionMode"] == "Indexed", "an Indexed Job")
    count = wanted["completions"]
    expect(isinstance(count, int) and count > 1, "more than one completion")
    expect(wanted["parallelism"] == count, "all completions run at once")
    pod = wanted["template"]["spec"]
    expect(pod["restartPolicy"] == "Never", "a failed pod is not restarted in place")
    [container] = pod["containers"]

    ranges = set()
    for index in range(count):
        arguments = arguments_of(container, index)
        ranges.add(arguments["partition"])
        expect(not any("password" in name for name in arguments), "no password on the command line")
        expect("job" not in arguments, "the job's name comes from the environment")
    expect(ranges == {f"{k}/{count}" for k in range(1, count + 1)},
           f"the {count} pods load ranges 1/{count} to {count}/{count}, each once: {sorted(ranges)}")

    env = {e["name"]: e for e in container["env"]}
    expect(env["STILBROOK_JOB_ID"]["valueFrom"]["fieldRef"]["fieldPath"] ==
           "metadata.labels['batch.kubernetes.io/controller-uid']", "the job's name is the Job's own uid")
    for variable in ("STILBROOK_MSSQL_PASSWORD", "STILBROOK_MONGO_PASSWORD"):
        expect("secretKeyRef" in env[variable]["valueFrom"], variable + " comes from a Secret")
        expect("value" not in env[variable], variable + " is not written in the file")

    # The session is the ConfigMap's, mounted where the command reads it.
    session = arguments_of(container, 0)["session"]
    volumes = {v["name"]: v for v in pod["volumes"]}
    mounts = {m["mountPath"]: m for m in container["volumeMounts"]}
    folder, name = session.rsplit("/", 1)
    expect(folder in mounts, "the session's folder is a mounted volume")
    volume = volumes[mounts[folder]["name"]]
    expect(volume["configMap"]["name"] == kinds["ConfigMap"]["metadata"]["name"], "mounted from the ConfigMap")
    text = kinds["ConfigMap"]["data"][name]
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read_string(text)
    load = parser["Convert"]["LoadType"]
    expect(load in ("Append", "Merge"), "a shared load appends or merges, never replaces: " + load)

    home = env["HOME"]["value"]
    expect(home in mounts and "emptyDir" in volumes[mounts[home]["name"]], "the data folder is writable")
    print(f"ok: {count} pods, ranges {sorted(ranges)}, session {session} ({load})")


if __name__ == "__main__":
    main(sys.argv[1])

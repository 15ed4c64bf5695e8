"""Runs a command with its standard error on a pseudo-terminal and writes
every byte the command wrote there to the file given first:
    run_on_terminal.py CAPTURE COMMAND [ARG...]
Its own exit status is the command's."""
import os
import pty
import subprocess
import sys


def main():
    capture, command = sys.argv[1], sys.argv[2:]
    master, slave = pty.openpty()
    child = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    data = bytearray()
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError:  # EIO: the terminal's last writer closed it
            break
        if not chunk:
            break
        data += chunk
    os.close(master)
    status = child.wait()
    with open(capture, "wb") as out:
        out.write(bytes(data))
    sys.exit(status)


if __name__ == "__main__":
    main()

"""A throwaway PostgreSQL server for the tests that read exports back with psql: its own folder
under /tmp, a socket there and no TCP port, every login trusted, stopped and removed at the end.
As root the server runs as the system user sepfmt-db (made when missing), as the C++ database
tests run theirs.

    with PostgresServer() as server:
        subprocess.run(["psql", "-c", "SELECT 1"], env=server.environment(os.environ))
"""

import fcntl
import os
import pwd
import shutil
import subprocess
import tempfile

SERVER_USER = "sepfmt-db"
USER_LOCK_FILES = ["/run/lock/sepfmt-db-user.lock", "/tmp/sepfmt-db-user.lock"]
VERSIONS_FOLDER = "/usr/lib/postgresql"
SUPERUSER = "postgres"


def server_binaries():
    """The newest installed version's bin folder, or SEPFMT_POSTGRES_BIN."""
    if os.environ.get("SEPFMT_POSTGRES_BIN"):
        return os.environ["SEPFMT_POSTGRES_BIN"]
    found = [name for name in os.listdir(VERSIONS_FOLDER) if name.isdigit()
             and os.path.exists(os.path.join(VERSIONS_FOLDER, name, "bin", "initdb"))] \
        if os.path.isdir(VERSIONS_FOLDER) else []
    if not found:
        raise RuntimeError("no PostgreSQL server in %s/<version>/bin: scripts/install-deps.sh "
                           "installs it" % VERSIONS_FOLDER)
    return os.path.join(VERSIONS_FOLDER, max(found, key=int), "bin")


def server_user():
    """The system user the server runs as, made when missing; processes take turns through a
    lock, as useradd run at once by several can leave none of their users behind."""
    lock = None
    for path in USER_LOCK_FILES:
        try:
            lock = open(path, "a")
            break
        except OSError:
            continue
    if lock is None:
        raise RuntimeError("cannot lock the making of the system user")
    with lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        try:
            return pwd.getpwnam(SERVER_USER)
        except KeyError:
            subprocess.run(["/usr/sbin/useradd", "--system", "--user-group", "--no-create-home",
                            "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
                            SERVER_USER], check=True, capture_output=True)
            return pwd.getpwnam(SERVER_USER)


class PostgresServer:
    def __init__(self):
        self.binaries = server_binaries()
        self.folder = tempfile.mkdtemp(prefix="sepfmt-pg-", dir="/tmp")
        self.data = os.path.join(self.folder, "data")
        self.as_user = []
        self.running = False

    def run(self, program, *arguments):
        command = self.as_user + [os.path.join(self.binaries, program)] + list(arguments)
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            log = os.path.join(self.folder, "server.log")
            raise RuntimeError("%s failed:\n%s%s%s" % (program, result.stdout, result.stderr,
                               open(log).read() if os.path.exists(log) else ""))

    def __enter__(self):
        try:
            if os.geteuid() == 0:
                user = server_user()
                os.chown(self.folder, user.pw_uid, user.pw_gid)
                self.as_user = ["runuser", "-u", SERVER_USER, "--"]
            os.chmod(self.folder, 0o700)
            self.run("initdb", "--pgdata", self.data, "--username", SUPERUSER, "--auth", "trust",
                     "--encoding", "UTF8", "--no-locale", "--no-sync")
            with open(os.path.join(self.data, "postgresql.conf"), "a") as conf:
                conf.write("listen_addresses = ''\nunix_socket_directories = '%s'\n"
                           "fsync = off\nsynchronous_commit = off\n" % self.folder)
            self.run("pg_ctl", "start", "--pgdata", self.data, "--log",
                     os.path.join(self.folder, "server.log"), "--wait", "-s")
            self.running = True
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        if self.running:
            self.running = False
            try:
                self.run("pg_ctl", "stop", "--pgdata", self.data, "-m", "fast", "-s")
            except RuntimeError:
                self.run("pg_ctl", "stop", "--pgdata", self.data, "-m", "immediate", "-s")
        shutil.rmtree(self.folder, ignore_errors=True)
        return False

    def environment(self, base):
        """`base` with what psql needs to reach this server."""
        environment = dict(base)
        environment.update(PGHOST=self.folder, PGUSER=SUPERUSER, PGDATABASE="postgres")
        for name in ("PGPORT", "PGSERVICE", "PGPASSFILE", "PGPASSWORD"):
            environment.pop(name, None)
        return environment

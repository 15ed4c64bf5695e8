#!/usr/bin/env bash
# Installs the MongoDB servers that the client tests talk to:
#   - mongo-java-server 1.41.0 and 1.47.0 (Maven Central) with a small launcher,
#   - FerretDB 1.24.2 (built from source with the Go toolchain).
# Everything goes into a cache under the user's home ($QUARLEN_PEERS_DIR,
# default ~/.cache/quarlen-peers); a peer already in the cache is not fetched
# or built again, so later runs take a second.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cache=${QUARLEN_PEERS_DIR:-$HOME/.cache/quarlen-peers}
mkdir -p "$cache"

java_versions=(1.41.0 1.47.0)
ferretdb_version=1.24.2

log() { echo "install_peers: $*"; }

# Copies mongo-java-server with its runtime dependencies into <dir>/lib and
# compiles the launcher against them into <dir>/classes (again whenever the
# launcher's source is newer than its class).
install_java_server() {
  local version=$1
  local dir=$cache/mongo-java-server-$version
  local launcher=$root/tests/support/peers/QuarlenMongoPeer.java
  if [ ! -f "$dir/.installed" ]; then
    log "fetching mongo-java-server $version"
    rm -rf "$dir"
    mkdir -p "$dir/lib"
    cat >"$dir/pom.xml" <<EOF
<project xmlns="http://maven.apache.org/POM/4.0.0">
  <modelVersion>4.0.0</modelVersion>
  <groupId>quarlen.peers</groupId>
  <artifactId>mongo-java-server-peer</artifactId>
  <version>1</version>
  <dependencies>
    <dependency>
      <groupId>de.bwaldvogel</groupId>
      <artifactId>mongo-java-server</artifactId>
      <version>$version</version>
    </dependency>
  </dependencies>
</project>
EOF
    mvn -q -B -Dstyle.color=never -f "$dir/pom.xml" dependency:copy-dependencies \
      -DincludeScope=runtime -DoutputDirectory="$dir/lib"
    touch "$dir/.installed"
  fi
  if [ ! "$dir/classes/QuarlenMongoPeer.class" -nt "$launcher" ]; then
    mkdir -p "$dir/classes"
    javac -d "$dir/classes" -cp "$dir/lib/*" "$launcher"
  fi
}

# The module archive leaves out the version file that the program checks at
# start-up, so the source is copied out of the module cache and given one.
install_ferretdb() {
  local dir=$cache/ferretdb-$ferretdb_version
  [ -x "$dir/bin/ferretdb" ] && return 0
  log "building FerretDB $ferretdb_version (takes a few minutes the first time)"
  local module
  module=$(GOTOOLCHAIN=local go mod download -json "github.com/FerretDB/FerretDB@v$ferretdb_version" |
    sed -n 's/^[[:space:]]*"Dir": "\(.*\)",$/\1/p')
  rm -rf "$dir"
  mkdir -p "$dir/bin"
  cp -r "$module" "$dir/src"
  chmod -R u+w "$dir/src"
  echo "v$ferretdb_version" >"$dir/src/build/version/version.txt"
  (cd "$dir/src" && GOTOOLCHAIN=local go build -trimpath -o "$dir/bin/ferretdb" ./cmd/ferretdb)
  rm -rf "$dir/src"
}

for v in "${java_versions[@]}"; do
  install_java_server "$v"
done
install_ferretdb
log "peers ready in $cache"

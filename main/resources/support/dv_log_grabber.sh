#!/bin/bash
# Collects what is needed to diagnose a logon set-up into one archive:
#   dv_log_grabber.sh [TARGET_FOLDER]
# The archive TARGET_FOLDER.tgz holds copies of the logs and configuration
# files and the outputs of a few commands. It holds secrets (sssd.conf, the
# product's settings), so it is made readable by its owner (root) only; the
# configurator then gives it to the administrator who asked for it.
#
# The chosen folder may be one that users write into (/tmp, a home). Nothing
# is ever done there but the last step: all work happens in a folder of
# root's own, and the archive is then made new in the folder as it was
# opened at the start, never through anything that exists at its name.
set -u
umask 077

if [[ $(id -u) -ne 0 ]]; then
    echo "This script must be run as root"
    exit 1
fi

target=${1:-/tmp/DV_LOGS_$(date +%Y-%m-%d_%H_%M_%S)}
target=${target%/}
archive="$target.tgz"
parent=$(dirname "$target")
name=$(basename "$target")
max_bytes=31457280

if [[ ! -d $parent || -L $parent ]]; then
    echo "Not a folder: $parent"
    exit 1
fi
if [[ -e $target || -L $target || -e $archive || -L $archive ]]; then
    echo "Already exists: $target"
    exit 1
fi
# Held open from here on: the archive lands in this folder even if someone
# renames it or a folder above it meanwhile.
exec {parent_fd}<"$parent" || exit 1
# The open follows links, so the folder held must be shown to be the one
# checked: the kernel's path of what was opened is the name as given, which
# holds only when no link was on the way when it was opened, however the
# names were changed before or after.
opened=$(readlink -- "/proc/$$/fd/$parent_fd")
if [[ ! -d /proc/$$/fd/$parent_fd || $opened != "$(realpath -s -- "$parent")" ]]; then
    echo "Not a folder, or reached through a link: $parent"
    exit 1
fi

# Root's working folder. mktemp makes it 0700 in the sticky /tmp, where no
# one else may rename or replace it; refuse a /tmp that does not give that.
if [[ -L /tmp || ! -d /tmp || ! -O /tmp || ! -k /tmp ]]; then
    echo "/tmp is not root's sticky folder"
    exit 1
fi
private=$(mktemp -d /tmp/dv_log_grabber.XXXXXXXXXX) || exit 1
trap 'rm -rf -- "$private"' EXIT
work="$private/$name"
mkdir "$work" "$work/domain_info" "$work/certutil" || exit 1
errors="$work/collection_errors.txt"

os=unknown
if [[ -f /etc/astra_version ]]; then os=astra
elif [[ -f /etc/redos-release ]]; then os=redos
elif [[ -f /etc/altlinux-release ]]; then os=alt
elif grep -qi ubuntu /etc/os-release 2>/dev/null; then os=ubuntu
fi

# The copies of all collected files together stay below this, so that no
# tree, however large, fills root's /tmp.
total_bytes=$((4 * max_bytes))
# What one certificate file may hold, as the logon module reads it.
exposed_bytes=262144
copied_bytes=0
errors_of_find="$private/find_errors"

# Sets room to what the copies may still take, at most BYTES; 0 when they
# are full, noted for SOURCE.
room_for() {
    local source=$1 bytes=$2
    room=$((total_bytes - copied_bytes))
    if ((room <= 0)); then
        room=0
        echo "$source not collected: the copies reached $total_bytes bytes" >> "$errors"
    elif ((room > bytes)); then
        room=$bytes
    fi
}

# The copy's folder, made below the working folder as the source's.
make_folder_for() {
    [[ -d ${1%/*} ]] || mkdir -p -- "${1%/*}"
}

# Copies one file of SIZE bytes below the working folder with its path,
# keeping its last bytes. A file that vanishes or cannot be read is noted and
# collection goes on.
copy_file() {
    local source=$1 size=$2 dest="$work$1" room
    room_for "$source" "$max_bytes"
    ((room > 0)) || return
    make_folder_for "$dest" && tail -c "$room" -- "$source" > "$dest" 2>>"$errors" \
        || echo "copy of $source failed (code $?)" >> "$errors"
    copied_bytes=$((copied_bytes + (size < room ? size : room)))
}

# A file that others can swap between the checks and the copy (the users'
# bound certificates, anything in /tmp) is opened once, without following a
# link and without blocking (a FIFO gives nothing at once instead of holding
# the collection), and everything is checked on what was opened before a byte
# is read: the name the kernel gives it must be the one expected (no link
# planted in a folder on the way), and it must be a regular file with one
# name only, of an allowed owner. A second name would let a user put any file
# of the same file system at the collected name (a hard link, where the
# kernel does not forbid it), a foreign owner that another user placed it:
# only root's files and those of the user who owns the place are taken.
# At most what one certificate file may hold is read.
exposed_copier='
use strict;
use Fcntl;
my ($source, $expected, $dest, $room, $owner) = @ARGV;
sub refuse { print STDERR "$source not collected: $_[0]\n"; exit 1; }
sysopen(my $in, $source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)
    or $!{ENOENT} ? exit 0 : refuse($!{ELOOP} ? "a link, not a file" : "cannot be opened ($!)");
my $opened = readlink("/proc/self/fd/" . fileno($in)) // "";
refuse("reached through a link") if $opened ne $expected;
my @info = stat($in) or refuse("cannot be examined ($!)");
refuse("not a regular file") unless -f _;
refuse("it has $info[3] names (hard links)") if $info[3] != 1;
refuse("owned by user id $info[4]") if $info[4] != 0 && $info[4] != $owner;
sysopen(my $out, $dest, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600) or refuse("cannot be copied ($!)");
my $copied = 0;
while ($copied < $room) {
    my $want = $room - $copied > 65536 ? 65536 : $room - $copied;
    my $got = sysread($in, my $chunk, $want);
    refuse("cannot be read ($!)") unless defined $got;
    last if $got == 0;
    syswrite($out, $chunk) == $got or refuse("cannot be copied ($!)");
    $copied += $got;
}
print $copied;
'

# Where PATH lies for those who can change it: sets expected to the name the
# kernel gives PATH once opened when no link was planted on the way (the first
# folder on the way that others can write into, which they cannot rename as
# its parent is not theirs, resolved; the rest as is), and owner to that
# folder's owner: the one user besides root whose file may lie there (the
# home's owner in a home; none but root in the sticky /tmp).
exposed_place() {
    local path=$1 folder=$1 folders=() shared
    while [[ $folder == */?* ]]; do
        folder=${folder%/*}
        folders=("${folder:-/}" "${folders[@]}")
    done
    shared=$(find -H "${folders[@]}" -maxdepth 0 "${others_write[@]}" -print -quit 2>/dev/null)
    if [[ -z $shared || $shared == / ]]; then
        expected=$(realpath -m -- "$path")
        owner=0
        return
    fi
    expected="$(realpath -e -- "$shared")${path#"$shared"}"
    owner=$(stat -L -c %u -- "$shared" 2>/dev/null || echo 0)
}

# Copies the exposed file SOURCE below the working folder.
copy_exposed_file() {
    local source=$1 dest="$work$1" room copied expected owner
    [[ -e $source || -L $source ]] || return
    if ! command -v perl >/dev/null 2>&1; then
        echo "$source not collected: perl, which reads it safely, is not installed" >> "$errors"
        return
    fi
    room_for "$source" "$exposed_bytes"
    ((room > 0)) || return
    make_folder_for "$dest" || { echo "copy of $source failed" >> "$errors"; return; }
    exposed_place "$source"
    copied=$(perl -e "$exposed_copier" -- "$source" "$expected" "$dest" "$room" "$owner" 2>>"$errors") \
        || { rm -f -- "$dest"; return; }
    copied_bytes=$((copied_bytes + ${copied:-0}))
}

# Ordinary accounts and groups begin where login.defs says.
login_defs_number() {
    local value
    value=$(awk -v key="$1" '$1 == key { print $2; exit }' /etc/login.defs 2>/dev/null)
    if [[ $value =~ ^[0-9]+$ ]]; then echo "$value"; else echo 1000; fi
}
uid_min=$(login_defs_number UID_MIN)
gid_min=$(login_defs_number GID_MIN)
# find's test for a folder that others than root and the system's own
# accounts can write into: writable by all (/tmp), owned by an ordinary
# account (a home), or writable by an ordinary group.
others_write=(\( -type d \( -perm -0002 -o -uid +$((uid_min - 1)) -o \( -perm -0020 -gid +$((gid_min - 1)) \) \) \))

# Whether a folder on the way to the path (not the path itself) is one that
# others can write into: whatever is at the path is then theirs to choose.
in_shared_folder() {
    local folder=$1 folders=()
    while [[ $folder == */* ]]; do
        folder=${folder%/*}
        folders+=("${folder:-/}")
    done
    [[ -n $(find -H "${folders[@]}" -maxdepth 0 "${others_write[@]}" -print -quit 2>/dev/null) ]]
}

# Every regular file under the paths; links named here are followed, links
# found inside them are not. A path in a folder others can write into is
# theirs (see copy_exposed_file), and a folder inside that others can write
# into is left out whole: a name they control is never followed or descended.
collect() {
    local path entry
    for path in "$@"; do
        if in_shared_folder "$path"; then
            copy_exposed_file "$path"
            continue
        fi
        [[ -e $path ]] || continue
        while IFS= read -r -d '' entry; do
            copy_file "${entry#* }" "${entry%% *}"
        done < <(find -H "$path" \( "${others_write[@]}" -fprintf "$errors_of_find" '%p not collected: others can write into it\n' -prune \) \
                     -o -type f -printf '%s %p\0' 2>>"$errors")
        cat "$errors_of_find" >> "$errors" 2>/dev/null
    done
}

# A command's output into a text file of the working folder: at most a minute each,
# and, like the copied files, only the last bytes of a long output.
record() {
    local file=$1
    shift
    command -v "$1" >/dev/null 2>&1 || { echo "$1: not installed" > "$work/$file"; return; }
    timeout 60 "$@" 2>&1 < /dev/null | tail -c "$max_bytes" > "$work/$file"
}

# The configuration and the other small files first and the logs last: when
# the copies reach their limit, what is left out is a part of the logs.
collect /etc/pam.d /usr/local/etc/qzdrovak /usr/share/p11-kit/modules/qzPKCS11.module /etc/sssd/sssd.conf \
    /etc/sssd/pki/sssd_auth_ca_db.pem /etc/krb5.conf /etc/samba/smb.conf /etc/ssl/certs/ca-certificates.crt \
    /etc/X11/fly-dm/fly-dmrc /etc/hosts /etc/hostname /etc/resolv.conf /etc/authselect \
    /etc/NetworkManager/NetworkManager.conf /etc/NetworkManager/system-connections
if [[ $os == alt ]]; then collect /etc/openssl/openssl.cnf; else collect /etc/ssl/openssl.cnf; fi
[[ -f /etc/network/interfaces ]] && tail -c "$max_bytes" /etc/network/interfaces > "$work/interfaces.txt"
[[ $os == unknown ]] || collect /etc/selinux
# The users' bound certificates (theirs, so read as exposed files) and the
# last verification's result are small and tell most: before the logs.
for file in /home/*/.eid/authorized_certificates; do
    copy_exposed_file "$file"
done
collect /tmp/dvVerifyResult.txt
collect /var/log/sssd /var/log/qzdrovak/qzdrovak.log /var/log/messages /var/log/auth.log
[[ $os == redos ]] && collect /var/log/secure

case $os in
    redos) engines=/usr/lib64/engines-1.1; library=/usr/lib64/libqzPKCS11-2.so ;;
    alt) engines=/usr/lib64/openssl/engines-1.1; library=/usr/lib64/libqzPKCS11-2.so ;;
    *) engines=/usr/lib/x86_64-linux-gnu/engines-3; library=/usr/lib/libqzPKCS11-2.so ;;
esac
record openssl_engines.txt ls -l "$engines"
if [[ $os == astra ]]; then record openssl_engine_gost.txt openssl engine -c gost-astra
else record openssl_engine_gost.txt openssl engine -c gost; fi
command -v ifconfig >/dev/null 2>&1 && record ifconfig.txt ifconfig -a
record systemctl_status_sssd.txt systemctl status sssd
case $os in
    redos | alt) record getenforce.txt getenforce; record packages.txt rpm -qa ;;
    astra | ubuntu) record packages.txt dpkg -l ;;
esac
record hostname.txt hostname
record dmesg.txt dmesg
record journalctl.txt journalctl -S -7d
record uname.txt uname -a
record klist.txt klist -kte
record domain_info/realm_discover.txt realm discover
record domain_info/realm_list.txt realm list
record pkcs11_tokens.txt pkcs11-tool --module "$library" -T
record pkcs11_objects.txt pkcs11-tool --module "$library" -O
record modutil.txt modutil -dbdir /etc/pki/nssdb/ -list
record certutil.txt certutil -L -d /etc/pki/nssdb
if [[ -d /etc/pki/nssdb ]] && command -v certutil >/dev/null 2>&1; then
    # certutil -L lists "nickname   trust flags"; the nickname may hold blanks.
    tail -n +5 "$work/certutil.txt" | sed -E 's/[[:space:]]+[A-Za-z,]*,[A-Za-z,]*,[A-Za-z,]*[[:space:]]*$//' |
        while IFS= read -r nick; do
            [[ -n $nick ]] || continue
            certutil -L -d /etc/pki/nssdb -n "$nick" -a > "$work/certutil/${nick//\//_}.pem" 2>>"$errors"
        done
fi

[[ -s $errors ]] || rm -f "$errors"
if ! tar czvf "$private/$name.tgz" -C "$private" "$name"; then
    echo "Packing $target failed"
    exit 1
fi
# O_CREAT|O_EXCL: whatever exists at the name (a FIFO, a link, a file) is
# refused, never opened; the new file is root's, mode 0600 by the umask.
if ! dd if="$private/$name.tgz" of="/dev/fd/$parent_fd/$name.tgz" conv=excl oflag=nofollow bs=1M status=none; then
    echo "Writing $archive failed"
    exit 1
fi
echo "DONE"
echo "RESULT LOG ARCHIVE: $archive"
exit 0

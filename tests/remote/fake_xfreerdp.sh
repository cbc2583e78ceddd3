#!/bin/sh
# A recording stand-in for the RDP client, for the exit codes that only a
# Windows server gives. It records its arguments, asks for the secret on
# standard error as the real client does with /from-stdin:force, and ends as
# the next line of its plan says: "code|marker printed on stderr|ask".
# With "ask" it first puts the certificate question on standard output.
dir=${DV_FAKE_RDP_DIR:?}
kind=session
for argument in "$@"; do
    [ "$argument" = "+auth-only" ] && kind=check
done
{ printf '%s\n' "$@"; echo ----; } >> "$dir/$kind.args"
printf 'Password: ' >&2
IFS= read -r secret
printf '%s\n' "$secret" >> "$dir/$kind.secrets"
plan=$dir/$kind.plan
line=$(head -n 1 "$plan" 2>/dev/null)
[ -f "$plan" ] && sed -i 1d "$plan"
code=${line%%|*}
rest=${line#*|}
marker=${rest%%|*}
ask=${rest#*|}
if [ "$ask" = ask ]; then
    printf 'Certificate details...\nDo you trust the above certificate? (Y/T/N) '
    IFS= read -r answer
    printf '%s\n' "$answer" >> "$dir/$kind.answers"
fi
[ -n "$marker" ] && printf '%s\n' "$marker" >&2
echo "$kind" >> "$dir/runs"
exit "${code:-0}"

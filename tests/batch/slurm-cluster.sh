#!/bin/bash
# A one-node Slurm cluster on 127.0.0.1 for the tests, all of it under DIR:
# a private munged, slurmctld and slurmd, a slurm.conf written here.
#   slurm-cluster.sh start DIR   starts it; prints the SLURM_CONF to use
#   slurm-cluster.sh stop DIR    stops every daemon it started, by PID
# Needs root (slurmd) and the Debian packages slurm-wlm and munge. Every wait
# is bounded: start gives up after 30 s, stop kills after 10 s.
set -euo pipefail
cmd=$1
T=$2

stop() {
  for pf in "$T/slurmd.pid" "$T/slurmctld.pid" "$T/munge/munged.pid"; do
    [ -s "$pf" ] || continue
    pid=$(cat "$pf")
    kill "$pid" 2>/dev/null || continue
    # An exited daemon stays a zombie until PID 1 reaps it: look at its state.
    for _ in $(seq 1 100); do
      st=$(ps -o stat= -p "$pid" 2>/dev/null || true)
      case "$st" in "" | Z*) break ;; esac
      sleep 0.1
    done
    case "$(ps -o stat= -p "$pid" 2>/dev/null || true)" in "" | Z*) ;; *) kill -9 "$pid" 2>/dev/null || true ;; esac
    rm -f "$pf"
  done
}

if [ "$cmd" = stop ]; then
  stop
  exit 0
fi

mkdir -p "$T/munge" "$T/state" "$T/spool" "$T/log"
chmod 755 "$T" "$T/munge" # munged wants o+x on every directory above its socket
sock="$T/munge/munge.socket.2"
export SLURM_CONF="$T/slurm.conf"
trap 'stop' ERR

# Two free ports, so that clusters of parallel test runs do not meet.
read -r ctld_port slurmd_port < <(/usr/bin/python3 -c '
import socket
s = [socket.socket() for _ in range(2)]
for x in s: x.bind(("127.0.0.1", 0))
print(*(x.getsockname()[1] for x in s))')

mungekey --create --keyfile="$T/munge/munge.key" --bits=1024
munged --socket="$sock" --key-file="$T/munge/munge.key" --log-file="$T/log/munged.log" \
  --pid-file="$T/munge/munged.pid" --seed-file="$T/munge/munged.seed"
timeout 10 munge -n --socket="$sock" | timeout 10 unmunge --socket="$sock" >/dev/null

read -r cpus mem < <(slurmd -C | awk '/^NodeName/{for(i=1;i<=NF;i++){split($i,a,"=");
  if(a[1]=="CPUs")c=a[2]; if(a[1]=="RealMemory")m=a[2]} print c, m}')
cat >"$SLURM_CONF" <<EOF
ClusterName=vorktest
SlurmctldHost=localhost
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$sock
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$T/state
SlurmdSpoolDir=$T/spool
SlurmctldPidFile=$T/slurmctld.pid
SlurmdPidFile=$T/slurmd.pid
SlurmctldLogFile=$T/log/slurmctld.log
SlurmdLogFile=$T/log/slurmd.log
MailProg=/bin/true
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
MpiDefault=none
ReturnToService=2
NodeName=localhost NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$mem State=UNKNOWN
PartitionName=debug Nodes=localhost Default=YES MaxTime=INFINITE State=UP
EOF

timeout 20 slurmctld -f "$SLURM_CONF"
timeout 20 slurmd -f "$SLURM_CONF" -N localhost
st=""
for _ in $(seq 1 150); do
  st=$(timeout 5 sinfo -h -n localhost -o '%T' 2>/dev/null || true)
  [ "$st" = idle ] && break
  sleep 0.2
done
if [ "$st" != idle ]; then
  echo "slurm node not idle after 30 s (state '$st'); logs in $T/log" >&2
  stop
  exit 1
fi
echo "$SLURM_CONF"

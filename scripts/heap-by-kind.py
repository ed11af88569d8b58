#!/usr/bin/env python3
"""The heap a server held when it was stopped, by kind, from heaptrack's "leaked" stacks
(heaptrack_print --flamegraph-cost-type leaked -F): a loaded server's beside a fresh one's, and
the difference per client of the load (each client signed up one account).
    scripts/heap-by-kind.py LOAD_STACKS IDLE_STACKS CLIENTS SECONDS WAIT
"""
import collections
import sys

# (kind, the frames that mark it); the first kind with a frame on a stack takes its bytes.
# WRITE_ENTRY marks the storage map's insertion in State::WriteObject (the frame it calls).
WRITE_ENTRY = "write entry"
KINDS = [
    ("the world loaded at start", ["::LoadWorld(", "DefaultEmbeddedServer()"]),
    ("storage objects: map entries and keys", [WRITE_ENTRY]),
    ("storage objects: values, versions and times", ["State::WriteObject("]),
    ("account records", ["State::NewAccountRecord(", "EmbeddedServer::SetMetadata(",
                         "State::AddAccount", "State::UpdateAccount("]),
    ("sessions and refresh records", ["State::IssueSession(", "State::RefreshSession("]),
    ("sign-in indexes and ids", ["State::Authenticate("]),
    ("notifications", ["State::PushNotification(", "Notification::Notification("]),
    ("leaderboard entries", ["State::WriteBoardRecord("]),
    ("finished connections (network sessions, socket queues)",
     ["WebServer::Impl::AcceptNext(", "HttpSession<", "SocketSession<", "WebServer::Impl::Track(",
      "EmbeddedChannel::ConnectAsync("]),
    ("the network library's socket state pool", ["epoll_reactor::allocate_descriptor_state("]),
    ("coroutines, timers and posted work", ["gorvane::tasks::"]),
    ("matches", ["Match", "battle::"]),
]


def marked(frames, mark):
    if mark == WRITE_ENTRY:
        return any("State::WriteObject(" in frame and "operator[]" in after
                   for frame, after in zip(frames, frames[1:]))
    return any(mark in frame for frame in frames)


def kind_of(frames):
    for name, marks in KINDS:
        if any(marked(frames, mark) for mark in marks):
            return name
    return "other"


def read(path):
    totals = collections.Counter()
    for line in open(path):
        stack, _, cost = line.rstrip("\n").rpartition(" ")
        if cost.isdigit():
            totals[kind_of(stack.split(";"))] += int(cost)
    return totals


def main():
    load, idle = read(sys.argv[1]), read(sys.argv[2])
    clients, seconds, wait = int(sys.argv[3]), sys.argv[4], sys.argv[5]
    print(f"The heap in use (KiB) of a fresh server and of one stopped {wait} s after {clients} "
          f"clients for {seconds} s, in this run (heaptrack, system allocator), and the "
          "difference per client (each signed up one account):\n")
    print("| kind | fresh server | after the load | per account |")
    print("|---|---|---|---|")
    for name in [k for k, _ in KINDS] + ["other"]:
        if load[name] or idle[name]:
            print(f"| {name} | {idle[name] / 1024:,.1f} | {load[name] / 1024:,.1f} | "
                  f"{(load[name] - idle[name]) / clients:,.0f} B |")
    a, b = sum(load.values()), sum(idle.values())
    print(f"| all | {b / 1024:,.1f} | {a / 1024:,.1f} | {(a - b) / clients:,.0f} B |")


if __name__ == "__main__":
    main()

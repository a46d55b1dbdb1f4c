-- The requests of the score-server benchmark: one game request per line of the file named after
-- "--" on wrk's command line (made by score_server_load), sent in order. Every answer must be a
-- full table: a refusal would make the figure meaningless.
local threads = {}

function setup(thread)
  threads[#threads + 1] = thread
end

local targets = {}
local next_target = 1
refused = 0
wrapped = 0

function init(args)
  for line in io.lines(args[1]) do targets[#targets + 1] = line end
end

function request()
  if next_target > #targets then
    next_target = 1
    wrapped = 1
  end
  local target = targets[next_target]
  next_target = next_target + 1
  return wrk.format("GET", target, { Host = "127.0.0.1" })
end

function response(status, headers, body)
  if status ~= 200 or body:sub(1, 12) ~= "OnlineScores" then refused = refused + 1 end
end

function done(summary, latency, requests)
  local bad, again = 0, 0
  for _, thread in ipairs(threads) do
    bad = bad + thread:get("refused")
    again = math.max(again, thread:get("wrapped"))
  end
  local errors = summary.errors
  io.write(string.format("RESULT answers/s %.0f p50_ms %.2f p99_ms %.2f valid %d refused %d socket_errors %d%s\n",
                         summary.requests / (summary.duration / 1e6), latency:percentile(50) / 1000,
                         latency:percentile(99) / 1000, summary.requests - bad, bad,
                         errors.connect + errors.read + errors.write + errors.timeout,
                         again == 1 and " (the request file ran out and started again)" or ""))
end

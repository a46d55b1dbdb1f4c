-- The fixed payload of the score-server benchmark: the game's own request for the player
-- "Tester" (identity 20240101101010123, best Easy score 4321), exactly as the game escapes it.
wrk.method = "GET"
wrk.path = "//Scores.php?Game=0514&Score=cNL*!Q!*(yxh*!H!*f*!D!*bi_PZB.lwCSQo(*!P!*Qcg*!E!*8CZpx*!L!*sDMU_pARa*!T!*4EA]:UA*!H!**!B!**!U!*Zh6J*!P!*KLtL=*!I!*"
wrk.headers["Host"] = "127.0.0.1"

-- Every answer must be a full table: a refusal would make the figure meaningless.
local refused = 0
function response(status, headers, body)
  if status ~= 200 or body:sub(1, 12) ~= "OnlineScores" then refused = refused + 1 end
end

function done(summary, latency, requests)
  io.write(string.format("valid submissions answered: %d, refused or malformed: %d\n",
                         summary.requests - refused, refused))
end

/*
 * Serves the online leaderboard as one self-contained HTML page, with its styles and script
 * inline. The script builds one section per difficulty (Easy, Normal, Hard as 1 to 3). It fetches
 * /api/scores for all three at once, 20 rows from each board's own offset, and refreshes every 2 s
 * while the tab is visible and every 15 s while hidden, clearing the pending timer first so
 * refreshes never pile up. Looking up a 17-digit identity, from the form or a #player= link,
 * fetches /api/player/ and highlights that player's rank row in each board. Every server-supplied
 * text reaches the page through textContent, so names render as text.
 */
#include "WebPage.h"

namespace scoreserver {

namespace {

// Names are put into the page only as text nodes, never as markup.
const char* const kPage = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Orvanel online scores</title>
<style>
  :root { color-scheme: dark; }
  body { margin: 0; padding: 1.5rem; background: #14121c; color: #e8e4f0;
         font: 16px/1.4 system-ui, sans-serif; }
  h1 { margin: 0 0 .25rem; font-size: 1.6rem; }
  #status { color: #9a94aa; font-size: .9rem; margin-bottom: 1.25rem; }
  #boards { display: flex; flex-wrap: wrap; gap: 1.5rem; }
  section { flex: 1 1 18rem; background: #201c2c; border-radius: .5rem; padding: 1rem; }
  h2 { margin: 0; font-size: 1.2rem; }
  .players { color: #9a94aa; font-size: .9rem; }
  table { width: 100%; border-collapse: collapse; margin: .5rem 0; }
  th, td { padding: .2rem .4rem; text-align: left; }
  th { color: #9a94aa; font-weight: normal; border-bottom: 1px solid #3a3448; }
  td.rank, td.score, th.score { text-align: right; font-variant-numeric: tabular-nums; }
  td.name { font-family: ui-monospace, monospace; white-space: pre; }
  td.date { color: #9a94aa; font-size: .85rem; white-space: nowrap; }
  td.run { white-space: nowrap; font-size: .85rem; }
  td.run a { color: #9be09b; }
  #about { color: #9a94aa; font-size: .85rem; margin-top: 1rem; }
  tr.me td { background: #3a3060; }
  .pager button { margin-right: .5rem; }
  form { margin-top: 1.5rem; }
  input { font: inherit; width: 13em; }
  #standing { margin-top: .5rem; white-space: pre-wrap; }
</style>
</head>
<body>
<h1>Orvanel online scores</h1>
<div id="status">Loading…</div>
<noscript>This page reads the tables with JavaScript; the same tables are at /api/scores?difficulty=1.</noscript>
<div id="boards"></div>
<form id="find">
  <label>Find a player by identity <input id="identity" inputmode="numeric" pattern="[0-9]{17}"
         placeholder="17 digits"></label>
  <button>Show ranks</button>
  <div id="standing"></div>
</form>
<p id="about">A verified score is one the server played again from the run the game recorded and
reached exactly. Download a verified run and watch it with <code>orvanel --replay FILE</code>.</p>
<script>
"use strict";
const difficulties = ["Easy", "Normal", "Hard"];
const pageSize = 20;
const offsets = [0, 0, 0];
const boards = [];
let me = null;  // the looked-up player's ranks, one per difficulty or null

function cell(row, text, kind) {
  const td = row.insertCell();
  td.className = kind;
  td.textContent = text;
}

for (const [index, title] of difficulties.entries()) {
  const section = document.createElement("section");
  section.id = "difficulty-" + (index + 1);
  const heading = document.createElement("h2");
  heading.textContent = title;
  const players = document.createElement("div");
  players.className = "players";
  const table = document.createElement("table");
  table.createTHead().innerHTML =
    '<tr><th class="score">Rank</th><th>Name</th><th class="score">Score</th><th>Date</th><th>Run</th></tr>';
  const body = table.createTBody();
  const pager = document.createElement("div");
  pager.className = "pager";
  const back = document.createElement("button");
  back.textContent = "Better";
  back.onclick = () => { offsets[index] = Math.max(0, offsets[index] - pageSize); refresh(); };
  const on = document.createElement("button");
  on.textContent = "Further down";
  on.onclick = () => { offsets[index] += pageSize; refresh(); };
  pager.append(back, on);
  section.append(heading, players, table, pager);
  document.getElementById("boards").append(section);
  boards.push({players, body, back, on});
}

function show(index, data) {
  const board = boards[index];
  board.players.textContent = data.players === 1 ? "1 player" : data.players + " players";
  board.body.replaceChildren();
  for (const entry of data.entries) {
    const row = board.body.insertRow();
    if (me && me[index] === entry.rank) row.className = "me";
    cell(row, entry.rank, "rank");
    cell(row, entry.name, "name");
    cell(row, entry.score, "score");
    cell(row, entry.achieved.slice(0, 10), "date");
    const run = row.insertCell();
    run.className = "run";
    if (entry.verified && entry.replay) {
      const link = document.createElement("a");
      link.href = "/api/replays/" + entry.replay;
      link.download = "";
      link.title = "The run the server played again to this score";
      link.textContent = "\u2713 verified";
      run.append(link);
    }
  }
  if (data.entries.length === 0) cell(board.body.insertRow(), data.offset ? "No more players" : "No scores yet", "note");
  board.back.disabled = data.offset === 0;
  board.on.disabled = data.offset + data.entries.length >= data.players || data.offset + pageSize > 100000;
}

async function json(url) {
  const answer = await fetch(url, {cache: "no-store"});
  if (!answer.ok && answer.status !== 404) throw new Error(answer.status);
  return answer.json();
}

let timer = 0;
async function refresh() {
  clearTimeout(timer);
  const status = document.getElementById("status");
  try {
    const tables = await Promise.all(difficulties.map((_, i) =>
      json("/api/scores?difficulty=" + (i + 1) + "&limit=" + pageSize + "&offset=" + offsets[i])));
    tables.forEach((data, i) => show(i, data));
    status.textContent = "Updated " + new Date().toLocaleTimeString();
  } catch (failure) {
    status.textContent = "The score server cannot be reached; trying again.";
  }
  timer = setTimeout(refresh, document.hidden ? 15000 : 2000);
}
document.addEventListener("visibilitychange", () => { if (!document.hidden) refresh(); });

async function find(identity) {
  const standing = document.getElementById("standing");
  me = null;
  if (!/^[0-9]{17}$/.test(identity)) {
    standing.textContent = identity ? "An identity is 17 digits." : "";
    return refresh();
  }
  try {
    const player = await json("/api/player/" + identity);
    if (player.error) {
      standing.textContent = "No scores for that identity.";
    } else {
      me = [null, null, null];
      const lines = [player.name];
      for (const best of player.bests) {
        me[best.difficulty - 1] = best.rank;
        lines.push(difficulties[best.difficulty - 1] + ": rank " + best.rank + " with " + best.score +
                   (best.verified ? " (verified)" : ""));
      }
      standing.textContent = lines.join("\n");
    }
  } catch (failure) {
    standing.textContent = "The score server cannot be reached.";
  }
  refresh();
}

document.getElementById("find").onsubmit = (event) => {
  event.preventDefault();
  const identity = document.getElementById("identity").value.trim();
  history.replaceState(null, "", identity ? "#player=" + identity : "#");
  find(identity);
};
function followLink() {
  const linked = /^#player=([0-9]{17})$/.exec(location.hash);
  if (!linked) return refresh();
  document.getElementById("identity").value = linked[1];
  find(linked[1]);
}
window.addEventListener("hashchange", followLink);
followLink();
</script>
</body>
</html>
)html";

}  // namespace

// Takes no input and returns the same page on every call; the page gets all of its data afterwards
// from the JSON interface it calls from the browser.
Reply LeaderboardPage() {
    // Status 200 with the whole page, script included, as the body.
    Reply reply{200, kPage, "page"};
    // The charset matches the page's own meta tag; the page text holds non-ASCII characters such
    // as the ellipsis in its loading notice.
    reply.contentType = "text/html; charset=utf-8";
    // The page needs nothing but itself and the JSON interface; the browser holds it to that.
    reply.headers =
        "Content-Security-Policy: default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; "
        "connect-src 'self'; base-uri 'none'; form-action 'none'\r\nX-Content-Type-Options: nosniff\r\n"
        "Cache-Control: no-cache\r\n";
    // The policy's rules fit what the script does: connect-src 'self' admits its fetches, which
    // all go to same-origin /api/ paths; the inline script and style need 'unsafe-inline'.
    // form-action 'none' does not break the lookup form, because its submit handler calls
    // preventDefault and never submits it. Cache-Control: no-cache makes the browser check with
    // the server before reusing a stored copy, while the data itself is fetched with cache
    // "no-store".
    return reply;
}

}  // namespace scoreserver

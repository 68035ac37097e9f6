// A live FlightGear feed on the page: the status pill (state, age, records
// a second) and, while the feed is not live, a word over the panel saying so.

const words = {
  live: 'live',
  lost: 'lost',
  connecting: 'connecting',
};

export class FeedView {
  // `pill` may be null (the screen page has none).
  constructor(pill, cover) {
    this.pill = pill;
    this.cover = cover;
  }

  // The `feed` event, or /api/session's "feed" (null: no feed).
  show(feed) {
    this.cover.hidden = !feed || feed.state === 'live';
    if (feed && feed.state !== 'live') {
      this.cover.dataset.state = feed.state;
      this.cover.querySelector('.feed-word').textContent = words[feed.state] || String(feed.state);
      this.cover.querySelector('.feed-detail').textContent = coverDetail(feed);
    }
    if (this.pill) showPill(this.pill, feed);
  }
}

function showPill(pill, feed) {
  pill.hidden = !feed;
  if (!feed) return;
  const parts = [`FlightGear ${words[feed.state] || String(feed.state)}`];
  if (feed.age !== null && feed.age !== undefined) parts.push(`age ${Number(feed.age).toFixed(2)} s`);
  parts.push(`${Number(feed.records_per_second).toFixed(1)} rec/s`);
  if (feed.paused) parts.push('paused');
  if (feed.skipped) parts.push(`skipped ${feed.skipped}`);
  if (feed.other_senders && feed.other_senders.length) parts.push(`${feed.other_senders.length} other sender(s)`);
  pill.textContent = parts.join(' · ');
  pill.dataset.state = feed.state === 'live' ? 'live' : feed.state === 'lost' ? 'closed' : 'stale';
  pill.title = pillTitle(feed);
}

function pillTitle(feed) {
  const lines = [feed.source];
  if (feed.sender) lines.push(`from ${feed.sender}`);
  if (feed.sim_lag !== null && feed.sim_lag !== undefined)
    lines.push(`simulation lag ${Number(feed.sim_lag).toFixed(2)} s`);
  if (feed.last_skip) lines.push(`last skipped: ${feed.last_skip}`);
  for (const other of feed.other_senders || []) lines.push(`ignored: ${other.address} (${other.datagrams} datagrams)`);
  if (feed.problem) lines.push(feed.problem);
  if (feed.advice) lines.push(feed.advice);
  return lines.join('\n');
}

function coverDetail(feed) {
  const what = feed.state === 'lost'
    ? `no data from ${feed.source} for ${Number(feed.age).toFixed(1)} s`
    : `waiting for ${feed.source}`;
  return feed.problem ? `${what}: ${feed.problem}` : what;
}

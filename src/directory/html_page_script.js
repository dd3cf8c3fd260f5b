(function () {
  "use strict";
  var table = document.getElementById("boards");
  var tools = document.getElementById("tools");
  if (!table || !tools) return;
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var box = document.getElementById("q");
  var answering = document.getElementById("answering");
  var shown = document.getElementById("shown");
  var heads = table.tHead.rows[0].cells;

  function filterInAddress() {
    var found = /(?:^#|&)q=([^&]*)/.exec(location.hash);
    if (!found) return "";
    try { return decodeURIComponent(found[1].replace(/\+/g, " ")); } catch (e) { return found[1]; }
  }

  function filter() {
    var words = box.value.toLowerCase().split(/\s+/).filter(Boolean);
    var onlyAnswering = answering && answering.checked;
    var count = 0;
    rows.forEach(function (row) {
      var text = row.textContent.toLowerCase();
      var match = words.every(function (word) { return text.indexOf(word) >= 0; }) &&
          (!onlyAnswering || row.getAttribute("data-seen") === "answering");
      row.hidden = !match;
      if (match) count += 1;
    });
    shown.textContent = count + " of " + rows.length + " shown";
  }

  // What a column sorts by: speeds as numbers (14.4 and 28.8 are thousands), the rest as text.
  function keyOf(row, column) {
    var text = row.cells[column].textContent.trim();
    if (heads[column].getAttribute("data-kind") === "baud") {
      var speed = parseFloat(text);
      if (isNaN(speed)) return null;
      return /k/i.test(text) || speed < 100 ? speed * 1000 : speed;
    }
    return text === "" ? null : text.toLowerCase();
  }

  function sortBy(column) {
    var head = heads[column];
    var direction = head.getAttribute("aria-sort") === "ascending" ? -1 : 1;
    Array.prototype.forEach.call(heads, function (h) { h.removeAttribute("aria-sort"); });
    head.setAttribute("aria-sort", direction > 0 ? "ascending" : "descending");
    var keyed = rows.map(function (row, at) { return { row: row, key: keyOf(row, column), at: at }; });
    keyed.sort(function (a, b) {
      if (a.key === b.key) return a.at - b.at;
      if (a.key === null) return 1;
      if (b.key === null) return -1;
      if (typeof a.key === "number") return (a.key - b.key) * direction;
      return a.key.localeCompare(b.key, undefined, { numeric: true }) * direction;
    });
    keyed.forEach(function (k) { body.appendChild(k.row); });
  }

  Array.prototype.forEach.call(heads, function (head, column) {
    var button = document.createElement("button");
    button.type = "button";
    button.textContent = head.textContent;
    head.textContent = "";
    head.appendChild(button);
    button.addEventListener("click", function () { sortBy(column); });
  });

  box.value = filterInAddress();
  box.addEventListener("input", function () {
    filter();
    // The address keeps the filter, so that a visitor can share or bookmark it.
    try {
      history.replaceState(null, "", box.value ? "#q=" + encodeURIComponent(box.value) : location.pathname);
    } catch (e) {
      // Some browsers refuse it for a page opened from a file; the filter works all the same.
    }
  });
  if (answering) answering.addEventListener("change", filter);
  window.addEventListener("hashchange", function () { box.value = filterInAddress(); filter(); });
  tools.hidden = false;
  filter();
})();

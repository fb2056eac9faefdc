// a script file
var pages = ["one.html", "two.html", 'three.html'];
function go(u) { window.location.href = u + "?from=" + escape(document.title); }
var s = "escaped \"quote\" inside", t = 'it\'s';
if (a < b && b > c) { load("data/feed.xml"); }
var re = /"[^"]*"/g;

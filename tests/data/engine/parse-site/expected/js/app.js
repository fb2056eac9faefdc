var home = "../index.html";
var next = '../p3.html';
var far = "../other.test/ext.html";
function go(p) { location = p; }

var util = { version: 3 };

function lightsOn() {
    document.body.className = "lit";
}
